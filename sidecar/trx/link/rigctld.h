#pragma once
// The transceiver link as a rigctld server (Hamlib's network protocol, the
// one "rigctl -m 2" and the programs built on Hamlib speak), so that other
// programs share the radio the link owns. Reads answer from the link's last
// poll, never with a round trip to the radio; sets go into the request path
// the host uses (TEV_TRXCONTROL_SETFREQUENCY, _SETMODE, _PTT), one at a
// time, so neither a client nor the host loses a request, and a set is
// answered RPRT 0 only once the link took it for the radio (as rigctld
// answers a set once it went to the radio); a client's next line waits for
// that answer.
//
// RigctldSession: one client's line protocol, without sockets.
// RigctldServer: the listening socket and its clients, bounded: a line over
// 1 KiB or 64 KiB unread closes the client, 32 clients at most (when full,
// the longest-silent connection that never sent a line makes room for a
// new one), 10 minutes idle closes one, 30 s without a first line too.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace tev {

// What the server reads from and gives to the link.
struct RigState {
    // A set's outcome, once known: 0 when the link took it for the radio,
    // else Hamlib's error for the client (RPRT n).
    using Done = std::function<void(int)>;
    std::function<std::optional<qint64>()> frequency;   // Hz of the last poll
    std::function<QString()> mode;                      // the link's mode text ("CW", "USB", "SSB", ...)
    std::function<bool()> ptt;
    std::function<bool()> canPtt;                       // RTS or DTR is the PTT line
    // owner: the client asking (its requests are bounded, and dropped when it goes).
    std::function<void(qint64, const void *owner, Done)> setFrequency;
    std::function<void(const QString &, const void *owner, Done)> setMode;
    std::function<void(bool)> setPtt;
    std::function<void(const void *owner)> forget;      // the client went: its waiting requests go too
};

// Hamlib's mode name for the link's mode at a frequency, and back.
QString hamlibMode(const QString &linkMode, qint64 hz);
QString linkMode(const QString &hamlibMode);

class RigctldSession {
public:
    explicit RigctldSession(const RigState &state) : m_state(state) {}
    // The answer to one command line; quit() tells whether the client said
    // goodbye. A set's answer may come later: answer() is then empty,
    // waiting() true, and the answer goes to later() when it is known.
    QByteArray answer(const QByteArray &line);
    bool quit() const { return m_quit; }
    bool waiting() const { return m_waiting; }
    void setLater(std::function<void(const QByteArray &)> later) { m_later = std::move(later); }

private:
    struct CommandLine;
    QByteArray answerKnown(const CommandLine &line);
    // A set handed to the link: its answer now if the link decided at once, else later.
    QByteArray handOver(const std::function<void(RigState::Done)> &set, QByteArray reply);
    RigState::Done finishWith(QByteArray reply);
    const RigState &m_state;
    bool m_quit = false, m_waiting = false, m_inAnswer = false;
    QByteArray m_finished;   // an answer that came while answer() ran
    std::function<void(const QByteArray &)> m_later;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);   // answers that come later check it is still here
};

class RigctldServer final : public QObject {
    Q_OBJECT
public:
    RigctldServer(RigState state, QObject *parent = nullptr);
    ~RigctldServer() override;
    // False (and why) when the address or port cannot be had.
    bool listen(const QString &address, quint16 port, QString *why = nullptr);
    quint16 port() const;
    int clients() const { return m_clients; }

private:
    void accept();
    RigState m_state;
    QTcpServer *m_server;
    int m_clients = 0;
};

// The requests of all clients, handed to the link one at a time through the
// host's keys: a request waits while the key still holds one (the host's or
// ours). The host writes its keys whenever it likes: a request of ours that
// it overwrote before the link took it goes again, after the host's.
class RigRequests {
public:
    static constexpr int kMaxPerOwner = 4;          // waiting requests of one client
    static constexpr qint64 kAnswerLimitMs = 5000;  // not taken by then: an error for the client
    struct Request {
        enum Kind { Frequency, Mode } kind;
        QString text;
        const void *owner = nullptr;
        RigState::Done done;
        qint64 sinceMs = 0;
    };
    // False (and done told the error) when its owner has too many waiting.
    bool push(Request r);
    // Writes the next request into its key when the key is free.
    void pass(const std::function<QString(Request::Kind)> &read, const std::function<void(Request::Kind, const QString &)> &write);
    // The link took text from a key for the radio: ours is answered, or goes again when it was another's.
    void taken(Request::Kind kind, const QString &text);
    // Requests older than the limit fail (an error for their clients).
    void expire(qint64 nowMs);
    // The owner's waiting requests go, unanswered.
    void drop(const void *owner);
    bool empty() const { return m_waiting.empty() && !m_inKey[0] && !m_inKey[1]; }

private:
    std::deque<Request> m_waiting;
    std::optional<Request> m_inKey[2];   // by kind: written, not yet taken
};

struct Station;
class TrxLink;

// TRX's request form of a frequency: MHz with four decimals, two digits
// before the point at least ("07.0253"), as the band maps write it.
QString setFrequencyText(qint64 hz);

// Starts or ends the link's server as RIGCTLD says now (ENABLED 1, ADDRESS
// default 127.0.0.1, PORT default 4532), at start and whenever the link is
// set up again; a server already listening stays.
void updateRigctldServer(Station &station, TrxLink &link);

} // namespace tev
