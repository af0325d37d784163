#pragma once
// CwDaemonServer — Responsibilities: the keyer as a cwdaemon for other
// programs (UDP, 127.0.0.1:6789 unless CWDAEMON says otherwise): takes their
// datagrams, keeps the speed, weighting, tone and PTT delay they set, keys
// their messages and sends the replies they asked for once a message has been
// keyed. Plain lines (DTR/RTS, parallel pins 17/16) are keyed by a
// MessageKeyer; a WinKeyer gets the message as its own bytes and is done
// when its status says it is no longer busy.
// Collaborations: the keyer window gives the lines (or the WinKeyer's bytes)
// and its own timing; the protocol in cwpilot/keying/cwdaemon.h.
#include "cwpilot/keying/cwdaemon.h"
#include "cwpilot/lines/messagekeyer.h"

#include <QHostAddress>
#include <QObject>
#include <QTimer>
#include <QUdpSocket>

#include <deque>
#include <map>
#include <memory>
#include <optional>

namespace tev {

class CwDaemonServer final : public QObject {
    Q_OBJECT
public:
    struct Keyer {
        std::function<keying::CwTiming()> timing;   // the keyer's own settings ("ESC 0" goes back to them)
        // Plain lines: key is called on the message thread, ptt on either thread.
        keying::MessageKeyer::Lines lines;
        keying::MessageKeyer::MakeClock clock;
        // A WinKeyer instead: bytes for it, and its own settings again.
        std::function<void(const QByteArray &)> winKeyer;
        std::function<void()> restoreWinKeyer;
        std::function<int()> pttTail;   // the WinKeyer's own PTT tail setting, sent beside a client's lead
    };

    explicit CwDaemonServer(Keyer keyer, QObject *parent = nullptr);
    ~CwDaemonServer() override;

    bool listen(const QHostAddress &address, quint16 port, QString *why);
    quint16 port() const { return m_socket.localPort(); }

    void handle(const keying::cwdaemon::Request &request, const QHostAddress &from, quint16 fromPort);
    // A WinKeyer's status bytes: busy seen in them, and idle at their end.
    void winKeyerStatus(bool sawBusy, bool idleAtEnd);
    // Nothing more is keyed or held: the message stops, PTT goes off.
    void stop();
    bool busy() const;

private:
    struct Answer {
        QByteArray text;
        QHostAddress to;
        quint16 port = 0;
    };
    void readDatagrams();
    keying::CwTiming timing() const;
    void keyMessage(const keying::cwdaemon::Message &m, const QHostAddress &from, quint16 fromPort, int tuneSeconds);
    // The message as the keyer's commands, one a character (a prosign, a speed change).
    std::vector<QByteArray> winKeyerCommands(const keying::cwdaemon::Message &m) const;
    void finished(quint64 id, bool keyed);
    void send(const Answer &a);
    void abort();

    Keyer m_keyer;
    QUdpSocket m_socket;
    std::unique_ptr<keying::MessageKeyer> m_messages;   // plain lines only
    std::optional<int> m_speed, m_tone;
    int m_weight = 0, m_pttDelay = 0;
    bool m_ptt = false;                  // held on by "ESC a1"
    std::optional<Answer> m_nextReply;   // "ESC h": for the next message
    std::map<quint64, std::vector<Answer>> m_replies;   // by message
    quint64 m_nextId = 1;
    // The WinKeyer: replies waiting for it to go idle, and whether it was seen busy since.
    std::deque<Answer> m_winKeyerReplies;
    bool m_winKeyerBusySeen = false;
    QTimer m_tuneEnd;
};

} // namespace tev
