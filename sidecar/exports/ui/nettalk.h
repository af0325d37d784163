#pragma once
// NetTalk ("Network Talk", command 7) — Responsibilities: short text lines
// between the stations of the network: a line sent goes into the own box
// as a ".mgi" file (lanyard carries it to every station, this one too), the
// ".mgo" files arriving in the box are shown with time and sender, deleted
// and kept in Network/NetTalk.txt.
// Collaborations: the talk files (sidecar/exports/talk), TEVLOG.INI NETWORK,
// LASTSETUP NETTALK.* and SETUP/NETTALKON.
#include <QDateTime>
#include <QTimer>
#include <QWidget>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tev {

struct Station;

class NetTalk final : public QWidget {
    Q_OBJECT
public:
    explicit NetTalk(Station &station, QWidget *parent = nullptr);
    void Send_Click();
    void NetzTalkAufnehmen();   // one pass of the receive timer
    QPlainTextEdit *received() const { return m_a; }
    QLineEdit *input() const { return m_input; }
    bool talkEnabled() const { return m_enabled; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QString box() const;

    Station &m_station;
    QPlainTextEdit *m_a;
    QLineEdit *m_input;
    QPushButton *m_send;
    QTimer m_receive;
    bool m_enabled = false;
    int m_station_number = 1;
    int m_counter = 1;
    QDateTime m_opened;
};

} // namespace tev
