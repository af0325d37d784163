#pragma once
// NetWindow ("NET", "Network TevLog") — Responsibilities: lanyard's timers
// around the network (the main pass every 400 ms, the master's online list
// every 3022 ms, the one-second display and host requests, the clock every
// 20 minutes and 30 s after the start, the host watch every 1545 ms), the
// list of online stations with the own one in yellow, the red square of an
// error that hides after 5 s, and "Synchronise Clock with Master".
// Collaborations: Network (the files), setSystemClock, TEVLOG.INI NETWORK.
#include "lanyard/network.h"

#include <QFileSystemWatcher>
#include <QTimer>
#include <QWidget>

#include <array>

class QLabel;
class QMenu;

namespace tev {

class ProgramFolders;
class Profile;

namespace lanyard {

class NetWindow final : public QWidget {
    Q_OBJECT
public:
    NetWindow(const ProgramFolders &folders, const Profile &profile, QWidget *parent = nullptr);
    Network &network() { return m_network; }
    QLabel *stationLabel(int n) const { return m_labels[std::size_t(n - 1)]; }
    void Uhrzeitstellen();      // the slave's clock to the master's
    void oneSecond();
    void masterBookkeeping();   // online.net, then the status files
    void pass();

    static Settings settingsFrom(const ProgramFolders &folders, const Profile &profile);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void display();
    void showError(const QString &text);
    void hostWatch();
    void endingSequence();

    const ProgramFolders &m_folders;
    const Profile &m_profile;
    Network m_network;
    std::array<QLabel *, kStations> m_labels{};
    QLabel *m_punkt, *m_status;
    QMenu *m_popup;
    QTimer m_loop, m_threeSeconds, m_second, m_minute, m_hostWatch, m_errorOff;
    QFileSystemWatcher m_watcher;   // the boxes on this computer: a pass at once (the timer still polls)
    QTimer m_soon;
    int m_secondCount = 0, m_minuteCount = 0;
    bool m_ending = false, m_clockRefusedShown = false;
};

} // namespace lanyard
} // namespace tev
