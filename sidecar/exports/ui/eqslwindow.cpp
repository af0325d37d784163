#include "sidecar/exports/ui/eqslwindow.h"

#include "common/folders.h"
#include "common/keys/onlinelogging.h"
#include "common/logfile.h"
#include "common/platform/host.h"
#include "common/profile.h"
#include "common/textlines.h"
#include "common/ui/textview.h"
#include "common/ui/windowplace.h"
#include "sidecar/core/stationwindows.h"
#include "sidecar/exports/adif.h"
#include "sidecar/exports/link/eqslupload.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QVBoxLayout>

namespace tev {

namespace {

constexpr int kLineLength = 292;

WindowPlaceKeys placeKeys() { return {QString(), QStringLiteral("LASTSETUP"), QStringLiteral("EQSL"), true, QRect(0, 0, 2000, 2000)}; }

// The halves are read with their blanks; a host whose profile functions
// lost the blanks before the QSO number anyway gets a line short of up to
// four put right again.
QString restored(QString line)
{
    const qsizetype missing = kLineLength - line.size();
    if (missing >= 1 && missing <= 4)
        line.prepend(QString(missing, u' '));
    return line;
}

// A QSO line whose columns line up: full length, a date, a time and a call where they belong.
bool linedUp(QStringView line)
{
    return line.size() == kLineLength && !adif::adifDate(logField(line, LogField::Date).trimmed()).isEmpty()
        && !adif::adifTime(logField(line, LogField::Time).trimmed()).isEmpty()
        && !logField(line, LogField::Callsign).trimmed().isEmpty() && line.at(5) == u' ';
}

QString column(QStringView line, LogField f, int width) { return logField(line, f).leftJustified(width, u' ', true); }

} // namespace

EqslWindow::EqslWindow(Station &station, QWidget *parent)
    : QWidget(parent, Qt::Window), m_station(station), m_list(new QPlainTextEdit(this)),
      m_upload(new EqslUpload(this))
{
    setObjectName(QStringLiteral("eqsl"));
    const Profile &p = m_station.profile;
    setWindowTitle(m_station.host.titlePrefix + QStringLiteral("Online Logging [") + p.read(keys::onlinelogging::SERVICE) + u']');
    m_list->setObjectName(QStringLiteral("A"));
    m_list->setReadOnly(true);
    m_list->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_list->setFont(QFont(QStringLiteral("Courier New"), 9));
    m_list->viewport()->installEventFilter(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    restoreWindowPlace(this, p, placeKeys());
    // Only QSOs handed over from now on are sent.
    for (int n = 1; n <= 6; ++n)
        p.write(keys::onlinelogging::EQSL, n, u"");
    m_lastRetry.start();
    m_timer.setInterval(1503);
    connect(&m_timer, &QTimer::timeout, this, &EqslWindow::EQSLSenden);
    m_timer.start();
}

bool EqslWindow::uploading() const { return m_upload->busy(); }

QString EqslWindow::retryFile() const { return resolvePath(m_station.folders.TempPath + QStringLiteral("eqsl_retry.txt")); }

QStringList EqslWindow::retries() const
{
    const auto lines = readTextLines(retryFile());
    QStringList out;
    if (lines)
        for (const QString &l : *lines)
            if (!l.isEmpty())
                out << l;
    return out;
}

void EqslWindow::writeRetries(const QStringList &lines)
{
    if (lines.isEmpty()) {
        QFile::remove(retryFile());
        return;
    }
    QSaveFile f(retryFile());
    if (f.open(QIODevice::WriteOnly)) {
        for (const QString &l : lines)
            f.write(l.toLatin1() + "\r\n");
        f.commit();
    }
}

void EqslWindow::EQSLSenden()
{
    const Profile &p = m_station.profile;
    if (p.read(keys::onlinelogging::SERVICE) != u"EQSL" || m_upload->busy())
        return;
    for (int n = 1; n <= 5; n += 2) {
        // The host writes fixed columns: blanks at a half's ends (an empty
        // IOTA column at the end of the first) belong to the line.
        const QString first = p.readUntrimmed(keys::onlinelogging::EQSL, n);
        const QString second = p.readUntrimmed(keys::onlinelogging::EQSL, n + 1);
        if (first.trimmed().isEmpty() || second.trimmed().isEmpty())
            continue;
        p.write(keys::onlinelogging::EQSL, n, u"");
        p.write(keys::onlinelogging::EQSL, n + 1, u"");
        upload(restored(first + second), false);
        return;
    }
    // Nothing new: an upload that failed before, a minute after the last
    // failure. A line that cannot be read waits there for the operator and
    // is passed over.
    if (m_lastRetry.elapsed() >= m_retryAfterMs)
        for (const QString &waiting : retries())
            if (linedUp(waiting)) {
                m_lastRetry.restart();
                upload(waiting, true);
                return;
            }
}

void EqslWindow::upload(const QString &line, bool fromRetry)
{
    if (!linedUp(line)) {
        // Never sent with its fields in the wrong places, and never dropped:
        // kept in the retry file for the operator, and said so in the list.
        if (QStringList waiting = retries(); !waiting.contains(line)) {
            waiting.append(line);
            writeRetries(waiting);
        }
        listResult(line, EqslUpload::NotLinedUp);
        return;
    }
    const Profile &p = m_station.profile;
    QString user = p.read(keys::onlinelogging::CALL);
    if (user.isEmpty())
        user = m_station.settings.callsign;
    const QString record = adif::onlineRecord(line, p.read(u"TEMP", u"VERSION", u""));
    m_upload->upload(record, user, p.read(keys::onlinelogging::PASSWORD), [this, line, fromRetry](int result) {
        QStringList waiting = retries();
        if (fromRetry)
            waiting.removeOne(line);
        if (EqslUpload::retry(result)) {
            waiting.append(line);
            m_lastRetry.restart();   // tried again a minute from now, not at the next tick
        }
        if (fromRetry || EqslUpload::retry(result))
            writeRetries(waiting);
        listResult(line, result);
    });
}

void EqslWindow::listResult(const QString &line, int result)
{
    QString entry = column(line, LogField::QsoNumber, 6) + column(line, LogField::Callsign, 12)
        + column(line, LogField::Band, 4) + column(line, LogField::Time, 6)
        + QStringLiteral(" %1").arg(result).leftJustified(2, u' ', true);
    if (result == EqslUpload::NotLinedUp)
        entry += QStringLiteral(" not readable, kept in ") + QDir::toNativeSeparators(retryFile());
    QString all = m_list->toPlainText();
    if (!all.isEmpty())
        all += u'\n';
    all += entry;
    if (all.size() > 5000)
        all = all.right(4000);
    m_list->setPlainText(all);
    m_list->moveCursor(QTextCursor::End);
}

bool EqslWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonPress)
        Host_To_Front(m_station.profile);
    return QWidget::eventFilter(watched, event);
}

void EqslWindow::keyPressEvent(QKeyEvent *event)
{
    Key_To_Host(m_station.profile, virtualKeyFor(event->key()), modifierStateFor(event->modifiers()));
}

void EqslWindow::closeEvent(QCloseEvent *event)
{
    m_timer.stop();
    saveWindowPlace(this, m_station.profile, placeKeys());
    m_station.profile.write(keys::onlinelogging::WINDOWON, 0);
    event->accept();
}

} // namespace tev
