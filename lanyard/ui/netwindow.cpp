/*
 * Drives Network from Qt timers and shows the result. A pass runs every 400 ms, and also 40 ms
 * after any change in a watched box. The master refreshes its online list every 3022 ms. A
 * one-second tick shows the station list, syncs the slave's clock once at about 30 s, and carries
 * out commands the host leaves in the profile. A minute tick syncs the clock every 20 minutes. The
 * host watch closes the window once the host is gone. Closing stops every timer, runs the ending
 * sequence once and quits the application.
 */
#include "lanyard/ui/netwindow.h"

#include "common/folders.h"
#include "common/keys/network.h"
#include "common/keys/setup.h"
#include "common/messagebox.h"
#include "common/platform/host.h"
#include "common/profile.h"
#include "common/ui/windowplace.h"
#include "lanyard/clock.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

namespace tev::lanyard {

namespace {

// The same keys serve restore at start, LOADPOSITION, SAVEPOSITION and the save at close, so they
// all read and write one place.
WindowPlaceKeys placeKeys() { return {QString(), QStringLiteral("LASTSETUP"), QStringLiteral("NETWORK"), false, QRect(0, 0, 2000, 1000)}; }

// Backslashes become slashes and exactly one slash ends the path: "C:\Log\Net" gives
// "C:/Log/Net/", and "C:/Log/" stays as it is.
QString slashEnded(QString path)
{
    path.replace(u'\\', u'/');
    return path.endsWith(u'/') ? path : path + u'/';
}

} // namespace

Settings NetWindow::settingsFrom(const ProgramFolders &folders, const Profile &p)
{
    Settings s;
    s.station = p.read(keys::network::STATIONNUMBER);
    s.master = p.read(keys::network::MASTER);
    s.ownNetwork = slashEnded(folders.NetworkPath);
    const QString masterPath = p.read(keys::network::MASTER_PATH).trimmed();
    // An empty MASTER_PATH means the master's folder is this station's own. Otherwise "Network" is
    // appended and the path resolved: "D:\Log" gives "D:/Log/Network", which is resolved and ends
    // in '/'.
    s.masterNetwork = masterPath.isEmpty() ? s.ownNetwork : slashEnded(resolvePath(slashEnded(masterPath) + QStringLiteral("Network")));
    return s;
}

NetWindow::NetWindow(const ProgramFolders &folders, const Profile &profile, QWidget *parent)
    : QWidget(parent, Qt::Window), m_folders(folders), m_profile(profile), m_network(settingsFrom(folders, profile)),
      m_punkt(new QLabel(this)), m_status(new QLabel(this)), m_popup(new QMenu(this))
{
    setObjectName(QStringLiteral("NET"));
    setWindowTitle(QStringLiteral("Network TevLog"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(0);
    // Each label is station n at index n-1 and starts hidden. display() shows only the online
    // ones, and the event filter gives each label the context menu.
    for (int n = 1; n <= kStations; ++n) {
        auto *label = new QLabel(this);
        label->setObjectName(QStringLiteral("S%1").arg(n));
        label->setFont(QFont(QStringLiteral("Courier New"), 9));
        label->setMinimumWidth(180);
        label->setAutoFillBackground(true);
        label->installEventFilter(this);
        label->hide();
        m_labels[std::size_t(n - 1)] = label;
        layout->addWidget(label);
    }
    m_punkt->setObjectName(QStringLiteral("Punkt"));
    m_punkt->setStyleSheet(QStringLiteral("background: red;"));
    m_punkt->setGeometry(0, 0, 6, 6);
    m_punkt->hide();
    m_status->setObjectName(QStringLiteral("StatusLeiste"));
    m_status->hide();
    // The minute count is reset, so the next automatic sync comes a full 20 minutes after a manual
    // one.
    QAction *sync = m_popup->addAction(QStringLiteral("Synchronise Clock with Master"), this, [this] {
        m_minuteCount = 0;
        Uhrzeitstellen();
    });
    // A master has no master clock to follow, and Uhrzeitstellen returns at once for any station
    // that is not a slave.
    sync->setEnabled(!m_network.isMaster());
    restoreWindowPlace(this, profile, placeKeys());

    // One directory a station, made where missing, so the host and the talk window find their boxes.
    for (int n = 1; n <= kStations; ++n)
        QDir().mkpath(m_network.settings().ownNetwork + QString::number(n));

    connect(&m_loop, &QTimer::timeout, this, &NetWindow::pass);
    connect(&m_threeSeconds, &QTimer::timeout, this, &NetWindow::masterBookkeeping);
    connect(&m_second, &QTimer::timeout, this, &NetWindow::oneSecond);
    connect(&m_minute, &QTimer::timeout, this, [this] {
        if (++m_minuteCount >= 20) {
            m_minuteCount = 0;
            Uhrzeitstellen();
        }
    });
    connect(&m_hostWatch, &QTimer::timeout, this, &NetWindow::hostWatch);
    connect(&m_errorOff, &QTimer::timeout, this, [this] {
        m_punkt->hide();
        m_status->clear();
        m_errorOff.stop();
    });
    // A file dropped into a box on this computer starts a pass at once; a
    // shared folder on another computer (SMB, NFS) tells nothing, so the
    // 400 ms pass polls as well.
    const Settings &st = m_network.settings();
    // The boxes are watched only for a station number from 1 to 12. The master also watches the 12
    // boxes under the master folder, because that is where distribution reads from.
    if (st.valid()) {
        m_watcher.addPath(st.ownBox());
        if (m_network.isMaster())
            for (int n = 1; n <= kStations; ++n)
                m_watcher.addPath(st.masterBox(n));
    }
    m_soon.setSingleShot(true);
    m_soon.setInterval(40);   // the file settles first
    // Each change restarts the single-shot timer, so a burst of changes gives one pass, 40 ms
    // after the last change.
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, &m_soon, qOverload<>(&QTimer::start));
    connect(&m_soon, &QTimer::timeout, this, &NetWindow::pass);
    m_loop.start(400);
    m_threeSeconds.start(3022);
    m_second.start(1011);
    m_minute.start(60000);
    m_hostWatch.start(1545);
    // The interval is only set here. showError starts the timer each time, so the square hides 5 s
    // after the latest error.
    m_errorOff.setInterval(5000);
}

void NetWindow::pass()
{
    m_network.pass();
    if (!m_network.lastError().isEmpty())
        showError(m_network.lastError());
}

void NetWindow::masterBookkeeping()
{
    if (!m_network.isMaster())
        return;
    // The online file is written from the status files read in the previous call, about 3 s
    // earlier, and only then are they read again.
    m_network.writeOnlineFile();
    m_network.readStatusFiles();
}

void NetWindow::showError(const QString &text)
{
    // No box from a timer: the red square, the text in the hidden status label.
    m_status->setText(text);
    m_punkt->show();
    m_punkt->raise();
    m_errorOff.start();
}

void NetWindow::oneSecond()
{
    // The cap keeps the counter from growing without end and lets "== 30" fire only once. The list
    // is first shown at the fifth tick.
    if (m_secondCount < 1000)
        ++m_secondCount;
    if (m_secondCount == 30)
        Uhrzeitstellen();
    if (m_secondCount >= 5)
        display();
    const QString command = m_profile.read(u"NETWORK", u"COMMAND", u"");
    if (!command.isEmpty()) {
        // The command is cleared before it is acted on, so each one is handled once. A position is
        // saved only in the normal state, not when minimised or maximised.
        m_profile.write(u"NETWORK", u"COMMAND", u"");
        if (command == u"LOADPOSITION")
            restoreWindowPlace(this, m_profile, placeKeys());
        else if (command == u"SAVEPOSITION" && windowState() == Qt::WindowNoState)
            saveWindowPlace(this, m_profile, placeKeys());
    }
}

void NetWindow::display()
{
    const Online &o = m_network.online();
    for (int n = 1; n <= kStations; ++n) {
        QLabel *label = m_labels[std::size_t(n - 1)];
        const bool on = o.online[std::size_t(n - 1)];
        label->setVisible(on);
        if (!on)
            continue;
        label->setText(o.lines[std::size_t(n - 1)]);
        QPalette pal = label->palette();
        // The own station is yellow; every other station takes the window's background.
        pal.setColor(QPalette::Window, n == m_network.settings().station ? QColor(Qt::yellow) : palette().color(QPalette::Window));
        label->setPalette(pal);
    }
    // The window shrinks or grows to the labels now visible.
    adjustSize();
}

void NetWindow::Uhrzeitstellen()
{
    if (!m_network.isSlave())
        return;
    const QString caption = windowTitle();
    const QString own = m_network.settings().ownNetwork + QStringLiteral("clock.net");
    const QString master = m_network.settings().masterNetwork + QStringLiteral("clock.net");
    // Any earlier clock.net is removed first. After reading, the copy is removed again, so none is
    // left in this folder.
    QFile::remove(own);
    if (!QFile::exists(master) || !copyWhole(master, own)) {
        Message_Box(QStringLiteral("The PC-time is not synchronised!\r\nclock.net File could not be copied from the Master"));
        return;
    }
    const QDateTime masterTime = Network::readClock(own);
    QFile::remove(own);
    // setSystemClock returns an empty string on success, or else the reason it was refused.
    if (const QString refused = setSystemClock(masterTime); !refused.isEmpty()) {
        // Said once with a box; afterwards only the red square.
        if (!m_clockRefusedShown)
            Message_Box(QStringLiteral("The PC-time is not synchronised!\r\n%1").arg(refused));
        // The box appears only on the first refusal in a run; every refusal shows the red square.
        m_clockRefusedShown = true;
        showError(QStringLiteral("clock not set: %1").arg(refused));
        return;
    }
    setWindowTitle(QStringLiteral("Clock synchron"));
    // The title reads "Clock synchron" for one second, then goes back to the caption saved before
    // the sync.
    QTimer::singleShot(1000, this, [this, caption] { setWindowTitle(caption); });
}

bool NetWindow::eventFilter(QObject *watched, QEvent *event)
{
    // A right-click on any station label opens the menu, then brings the host to the front.
    // Returning true keeps the label from handling the event itself.
    if (event->type() == QEvent::ContextMenu && qobject_cast<QLabel *>(watched)) {
        m_popup->exec(static_cast<QContextMenuEvent *>(event)->globalPos());
        Host_To_Front(m_profile);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void NetWindow::hostWatch()
{
    if (platform::hostAlive(m_profile))
        return;
    // close() leads to closeEvent, which runs the ending sequence and quits.
    close();
}

void NetWindow::endingSequence()
{
    // std::exchange makes the sequence run only once, even if a close arrives twice.
    if (std::exchange(m_ending, true))
        return;
    // The last status goes to the master, the master refreshes its online list, and anything left
    // in the own box is sent out before the program quits.
    m_network.copyStatusToMaster();
    if (m_network.isMaster()) {
        m_network.readStatusFiles();
        m_network.writeOnlineFile();
    }
    for (const Kind &k : kKinds)
        m_network.sendOutgoing(k);
    if (windowState() == Qt::WindowNoState)
        saveWindowPlace(this, m_profile, placeKeys());
}

void NetWindow::closeEvent(QCloseEvent *event)
{
    // All timers stop first, so no pass, tick or watcher-started pass runs during the ending
    // sequence.
    for (QTimer *t : {&m_loop, &m_threeSeconds, &m_second, &m_minute, &m_hostWatch, &m_errorOff, &m_soon})
        t->stop();
    endingSequence();
    event->accept();
    QCoreApplication::quit();
}

} // namespace tev::lanyard
