#pragma once
// The transceiver link as a rigctld server (Hamlib's network protocol, the
// one "rigctl -m 2" and the programs built on Hamlib speak), so that other
// programs share the radio the link owns. Reads answer from the link's last
// poll, never with a round trip to the radio; sets go into the request path
// the host uses (TEV_TRXCONTROL_SETFREQUENCY, _SETMODE, _PTT), one at a
// time, so neither a client nor the host loses a request.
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
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace tev {

// What the server reads from and gives to the link.
struct RigState {
    std::function<std::optional<qint64>()> frequency;   // Hz of the last poll
    std::function<QString()> mode;                      // the link's mode text ("CW", "USB", "SSB", ...)
    std::function<bool()> ptt;
    std::function<bool()> canPtt;                       // RTS or DTR is the PTT line
    std::function<void(qint64)> setFrequency;
    std::function<void(const QString &)> setMode;
    std::function<void(bool)> setPtt;
};

// Hamlib's mode name for the link's mode at a frequency, and back.
QString hamlibMode(const QString &linkMode, qint64 hz);
QString linkMode(const QString &hamlibMode);

class RigctldSession {
public:
    explicit RigctldSession(const RigState &state) : m_state(state) {}
    // The answer to one command line; quit() tells whether the client said goodbye.
    QByteArray answer(const QByteArray &line);
    bool quit() const { return m_quit; }

private:
    const RigState &m_state;
    bool m_quit = false;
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
// host's keys: a request waits while the key still holds one (the host's or ours).
class RigRequests {
public:
    struct Request {
        enum Kind { Frequency, Mode } kind;
        QString text;
    };
    void push(Request r) { m_waiting.push_back(std::move(r)); }
    // Writes the next request into its key when the key is free.
    void pass(const std::function<QString(Request::Kind)> &read, const std::function<void(Request::Kind, const QString &)> &write);
    bool empty() const { return m_waiting.empty(); }

private:
    std::deque<Request> m_waiting;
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
