/*
 * Runs the host's side of the QSO exchange through the shared profile: QSO lines are built in
 * fixed columns, written to the log and queued, and pump moves queued lines into free
 * NETWORK/QSOOUT slots and drains every filled QSOIN slot into the log. The QSO counter starts
 * from the lines the log already holds, so numbers continue after a restart.
 */
#include "tools/skyhost/hostside.h"

#include "common/cp1252.h"
#include "common/folders.h"
#include "common/logfile.h"
#include "common/profile.h"
#include "common/textlines.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTcpServer>

namespace skyhost {

namespace {

const QString kNetwork = QStringLiteral("NETWORK");

// Columns are 1-based; the line is padded with blanks when too short, so column 272 with 20
// characters needs 291, exactly the length qsoLine starts with.
void put(QString &line, int column, const QString &text)
{
    if (line.size() < column - 1 + text.size())
        line = line.leftJustified(column - 1 + text.size());
    line.replace(column - 1, text.size(), text);
}

} // namespace

int freePortBase(int lastStation)
{
    for (int attempt = 0; attempt < 50; ++attempt) {
        // Bases fall in 20000 to 59999, and one is taken only if each station port base+2 to
        // base+lastStation can be bound in turn; after 50 misses 34370 is returned unchecked.
        const int base = 20000 + int(QRandomGenerator::global()->bounded(40000));
        bool free = true;
        for (int n = 2; n <= lastStation && free; ++n) {
            QTcpServer probe;
            free = probe.listen(QHostAddress::Any, quint16(base + n));
        }
        if (free)
            return base;
    }
    return 34370;
}

QString qsoLine(int number, const QString &call, int station, const QString &comment)
{
    QString line(291, u' ');
    const QDateTime now = QDateTime::currentDateTimeUtc();
    put(line, 1, QString::number(number).rightJustified(5, u'0'));
    put(line, 7, call.leftJustified(18));
    put(line, 26, now.toString(QStringLiteral("dd.MM.yyyy")));
    put(line, 37, now.toString(QStringLiteral("HH:mm:ss")));
    put(line, 46, QStringLiteral(" 20"));
    put(line, 50, QStringLiteral("599"));
    put(line, 58, QStringLiteral("599"));
    put(line, 186, QStringLiteral("14025.0").rightJustified(12));
    put(line, 199, QString::number(station).rightJustified(5));
    put(line, 223, QStringLiteral("CW"));
    put(line, 272, comment.left(20));
    return line;
}

HostSide::HostSide(const tev::Profile &profile, const tev::ProgramFolders &folders, int station)
    : m_profile(profile), m_folders(folders), m_station(station)
{
    const QString base = tev::LogBase(profile.read(u"LASTSETUP", u"LOGFILE", u""));
    if (!base.isEmpty())
        m_logPath = folders.LogPath + base + QStringLiteral(".log");
    m_count = int(logQsos().size());
}

void HostSide::openLog(const QString &base)
{
    if (!m_logPath.isEmpty())
        return;
    QDir().mkpath(m_folders.LogPath);
    m_logPath = m_folders.LogPath + base + QStringLiteral(".log");
    m_profile.write(u"LASTSETUP", u"LOGFILE", base + QStringLiteral(".log"));
    QFile f(m_logPath);
    // An existing log keeps its content; only a new file gets the header lines that logQsos later
    // skips.
    if (f.exists() || !f.open(QIODevice::WriteOnly))
        return;
    for (int i = 0; i < tev::kLogHeaderLines; ++i)
        f.write(QStringLiteral("TevLog log header line %1\r\n").arg(i + 1).toLatin1());
}

void HostSide::append(const QString &line)
{
    QFile f(m_logPath);
    if (f.open(QIODevice::Append))
        f.write(tev::cp1252Encode(line) + "\r\n");
}

QString HostSide::logQso(const QString &call, const QString &comment)
{
    // The count is raised before the number is built: station 3 with m_count 4 logs number 3005,
    // written as 03005.
    const QString line = qsoLine(m_station * 1000 + ++m_count, call, m_station, comment);
    append(line);
    m_out.push_back(line);
    pump();
    return line;
}

int HostSide::pump()
{
    while (!m_out.empty()) {
        int free = 0;
        // A slot is free only when both its keys are empty, i.e. the other side has taken both
        // parts; with all ten busy the lines stay queued for a later pump.
        for (int k = 1; k <= 10 && !free; ++k)
            if (m_profile.read(kNetwork, QStringLiteral("QSOOUT%1").arg(k), u"").isEmpty()
                && m_profile.read(kNetwork, QStringLiteral("QSOOUT%1").arg(k) + u'1', u"").isEmpty())
                free = k;
        if (!free)
            break;
        // Blanks as "_": the keys lose blanks at their ends.
        QString text = m_out.front();
        text.replace(u' ', u'_');
        // The 291-character line splits into 200 and 91 characters; the rest is stored first so
        // that a reader which, like the QSOIN loop below, takes a slot once its first key is set
        // finds both parts.
        m_profile.write(kNetwork, QStringLiteral("QSOOUT%1").arg(free) + u'1', text.mid(200));
        m_profile.write(kNetwork, QStringLiteral("QSOOUT%1").arg(free), text.left(200));
        m_out.pop_front();
    }
    int taken = 0;
    for (int k = 1; k <= 10; ++k) {
        const QString first = m_profile.read(kNetwork, QStringLiteral("QSOIN%1").arg(k), u"");
        if (first.isEmpty())
            continue;
        QString text = first + m_profile.read(kNetwork, QStringLiteral("QSOIN%1").arg(k) + u'1', u"");
        m_profile.write(kNetwork, QStringLiteral("QSOIN%1").arg(k), u"");
        m_profile.write(kNetwork, QStringLiteral("QSOIN%1").arg(k) + u'1', u"");
        // Every underscore turns back into a blank, including any the sender's own text held.
        text.replace(u'_', u' ');
        append(text);
        m_received.append(text);
        ++taken;
    }
    return taken;
}

QList<QString> HostSide::logQsos() const
{
    QList<QString> out;
    if (m_logPath.isEmpty())
        return out;
    if (const auto lines = tev::readTextLines(m_logPath))
        for (qsizetype i = tev::kLogHeaderLines; i < lines->size(); ++i)
            if (!(*lines)[i].trimmed().isEmpty())
                out.append((*lines)[i]);
    return out;
}

} // namespace skyhost
