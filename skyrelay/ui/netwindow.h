#pragma once
// NetWindow ("NET", "Inet TevLog") — Responsibilities: skyrelay's main
// window: the stations online (own one in yellow) each with a dot that
// toggles on every message from it, the operator field "Op:", "Talk" to
// open or close the talk window, the status line and the message window;
// NETWORK/COMMAND places it; the program ends when the host is gone.
// Collaborations: Skyrelay, InetTalk, MessageWindow, TEVLOG.INI LASTSETUP NETWORK.*.
#include "skyrelay/protocol.h"

#include <QWidget>

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tev {
class Profile;
}

namespace tev::skyrelay {

class InetTalk;
class MessageWindow;
class Skyrelay;

class NetWindow final : public QWidget {
    Q_OBJECT
public:
    NetWindow(Skyrelay &relay, const Profile &profile, QWidget *parent = nullptr);
    ~NetWindow() override;
    void WerIstOnlineAnzeige_Alle();
    void toggleTalk();
    InetTalk *talk() const { return m_talk; }
    MessageWindow *messages() const { return m_messages; }
    QLabel *stationLabel(int n) const { return m_labels[std::size_t(n - 1)]; }
    QLabel *statusLine() const { return m_status; }

Q_SIGNALS:
    void ended();   // the program's end: the links are closed, the places saved

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void command(const QString &command);
    void hostGone();

    Skyrelay &m_relay;
    const Profile &m_profile;
    std::array<QLabel *, kStations> m_labels{};
    std::array<QLabel *, kStations> m_dots{};
    QLineEdit *m_op;
    QPushButton *m_talkButton;
    QLabel *m_status;
    InetTalk *m_talk;
    MessageWindow *m_messages;
    bool m_closing = false;
};

} // namespace tev::skyrelay
