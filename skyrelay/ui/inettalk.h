#pragma once
// InetTalk ("NetTalk", "Network Talk") — Responsibilities: the talk channel
// of the TCP network: a line typed goes to every station through
// skyrelay, a line received shows with its time and sender (the last 1000
// characters kept once over 1500); "Text:" turns white on red when a line
// came in that is not our own, until the window is in front or the label
// is clicked; NETWORK/COMMAND1 places it; it saves its place when the host
// is gone.
// Collaborations: Skyrelay (sendTalk, talkLine), TEVLOG.INI LASTSETUP NETTALK.*.
#include <QTimer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace tev {
class Profile;
}

namespace tev::skyrelay {

class Skyrelay;

class InetTalk final : public QWidget {
    Q_OBJECT
public:
    InetTalk(Skyrelay &relay, const Profile &profile, QWidget *parent = nullptr);
    void Send_Click();
    void NetzTalkAnzeigen(const QString &text);
    void tick();   // the 1112 ms timer
    QPlainTextEdit *received() const { return m_a; }
    QLineEdit *input() const { return m_input; }
    QLabel *textLabel() const { return m_label; }
    bool marked() const { return m_marked; }
    void savePlace();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void mark(bool on);

    Skyrelay &m_relay;
    const Profile &m_profile;
    QPlainTextEdit *m_a;
    QLineEdit *m_input;
    QLabel *m_label;
    QTimer m_timer;
    QString m_lastSent, m_seen;
    bool m_marked = false;
};

} // namespace tev::skyrelay
