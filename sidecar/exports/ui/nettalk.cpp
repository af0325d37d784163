/*
 * Runs a small chat window between the stations of a network folder. The constructor builds the
 * widgets, restores the window place, reads the station number and the enabled switch, and starts
 * a receive timer that calls NetzTalkAufnehmen about every 1.1 seconds. Send_Click writes each
 * typed line as a new file into the station's box folder, named from the open time and a running
 * counter. NetzTalkAufnehmen picks up the .mgo files in that box, then shows, archives and deletes
 * them. box() joins the network path and the station number, so both are read before any send or
 * receive runs.
 */
#include "sidecar/exports/ui/nettalk.h"

#include "common/folders.h"
#include "common/keys/network.h"
#include "common/keys/setup.h"
#include "common/messagebox.h"
#include "common/platform/host.h"
#include "common/profile.h"
#include "common/textlines.h"
#include "common/ui/windowplace.h"
#include "sidecar/core/stationwindows.h"
#include "sidecar/exports/talk.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

namespace tev {

namespace {

WindowPlaceKeys placeKeys() { return {QString(), QStringLiteral("LASTSETUP"), QStringLiteral("NETTALK"), true, QRect(0, 0, 2500, 2500)}; }

} // namespace

NetTalk::NetTalk(Station &station, QWidget *parent)
    : QWidget(parent, Qt::Window), m_station(station), m_a(new QPlainTextEdit(this)),
      m_input(new QLineEdit(QStringLiteral("Send Text..."), this)), m_send(new QPushButton(QStringLiteral("Send"), this))
{
    setObjectName(QStringLiteral("NetTalk"));
    setWindowTitle(QStringLiteral("Network Talk"));
    const Profile &p = m_station.profile;
    m_a->setObjectName(QStringLiteral("A"));
    m_a->setReadOnly(true);
    m_a->setFont(QFont(QStringLiteral("Courier New"), 10));
    m_input->setObjectName(QStringLiteral("SendeText"));
    m_input->setFont(QFont(QStringLiteral("Courier New"), 10));
    m_send->setObjectName(QStringLiteral("Send"));
    connect(m_send, &QPushButton::clicked, this, &NetTalk::Send_Click);
    connect(m_input, &QLineEdit::returnPressed, this, &NetTalk::Send_Click);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 0, 0, 5);
    layout->addWidget(m_a, 1);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Text:"), this));
    row->addWidget(m_input, 1);
    row->addWidget(m_send);
    layout->addLayout(row);
    restoreWindowPlace(this, p, placeKeys());

    // Read after the widgets are built but before box() is first used below; a disabled network
    // leaves m_enabled false, and then both Send_Click and each timer pass do nothing.
    m_station_number = p.read(keys::network::STATIONNUMBER);
    m_enabled = p.read(keys::network::ENABLED) != 0;
    if (!m_enabled) {
        Message_Box(QStringLiteral("Network not enabled!"));
    } else if (!QDir(box()).exists()) {
        Message_Box(QStringLiteral("Network path not correct!"));
        // A missing box folder turns talk off for the whole life of this window; the folder is not
        // checked again to turn it back on.
        m_enabled = false;
    }
    Host_To_Front(p);
    // Taken once, when the window opens: together with m_counter it keeps apart the names of the
    // files sent from this window, e.g. the first send uses counter 1 and the next uses 2.
    m_opened = QDateTime::currentDateTime();
    m_counter = 1;
    connect(&m_receive, &QTimer::timeout, this, &NetTalk::NetzTalkAufnehmen);
    m_receive.start(1112);
}

QString NetTalk::box() const { return m_station.folders.NetworkPath + QString::number(m_station_number) + u'/'; }

void NetTalk::Send_Click()
{
    const QString text = m_input->text();
    if (m_enabled && !text.trimmed().isEmpty()) {
        // The counter advances even when the write below fails, so a retry gets a new file name.
        const QString name = talk::outgoingName(m_station_number, m_opened, m_counter++);
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a reader
        // of the box never sees a half-written line.
        QSaveFile f(resolvePath(box() + name));
        const QByteArray bytes = talk::outgoingText(m_station_number, text);
        // The box folder is checked again at each send, because the network path can vanish after
        // the window opened.
        if (QDir(box()).exists() && f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit())
            m_input->clear();
        else
            Message_Box(QStringLiteral("Network path not correct!"));   // the text stays for another try
    }
    Host_To_Front(m_station.profile);
}

void NetTalk::NetzTalkAufnehmen()
{
    if (!m_enabled)
        return;
    const QDir folder(box());
    // Only the .mgo files are read, in name order.
    for (const QString &f : folder.entryList({QStringLiteral("*.mgo")}, QDir::Files, QDir::Name)) {
        const QString path = folder.filePath(f);
        const auto lines = readTextLines(path);
        const std::optional<QString> shown = lines ? talk::shownLine(QStringList(*lines), QTime::currentTime()) : std::nullopt;
        if (!shown) {
            // Unreadable or no sender: tried again next time; the others go on.
            if (lines)
                QFile::remove(path);
            continue;
        }
        // The cursor goes to the end first, so a click inside the view cannot make the new line
        // land in the middle; a newline separates it from any earlier text.
        m_a->moveCursor(QTextCursor::End);
        if (!m_a->document()->isEmpty())
            m_a->insertPlainText(QStringLiteral("\n"));
        m_a->insertPlainText(*shown);
        QFile::remove(path);
        // The archive is appended only when the network folder exists; a failed open skips the
        // archive without stopping the loop, and the message file is already gone by then.
        if (QDir(m_station.folders.NetworkPath).exists()) {
            QFile archive(resolvePath(m_station.folders.NetworkPath + QStringLiteral("NetTalk.txt")));
            if (archive.open(QIODevice::Append))
                archive.write((talk::archiveLine(QDate::currentDate(), *shown) + QStringLiteral("\r\n")).toLatin1());
        }
    }
    // Keeps the view short: once it passes 1500 characters only its last 1000 stay, e.g. 1600
    // characters shrink to the final 1000.
    if (m_a->toPlainText().size() > 1500)
        m_a->setPlainText(m_a->toPlainText().right(1000));
}

void NetTalk::closeEvent(QCloseEvent *event)
{
    m_receive.stop();
    // The place is saved only for a normal window, so a maximized or minimized size is never
    // stored as the place.
    if (windowState() == Qt::WindowNoState)
        saveWindowPlace(this, m_station.profile, placeKeys());
    // A 0 under NETTALKON records that the talk window is closed.
    m_station.profile.write(keys::setup::NETTALKON, 0);
    event->accept();
}

} // namespace tev
