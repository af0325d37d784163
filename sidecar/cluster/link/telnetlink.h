#pragma once
// TelnetLink — Responsibilities: the connection to a telnet DX cluster node:
// connecting to an entry of telnet.txt, the received lines (telnet option
// negotiation answered and taken out by TelnetAssembler; data that arrives
// while a line is handled is taken afterwards, in order), the automatic
// login with the station call (PR-TNC/TELNET-AUTOCONNECT), sending lines,
// and the end of the connection.
// Collaborations: the profile; the window shows the lines and the state.
#include "sidecar/cluster/sources.h"

#include <QObject>
#include <QTcpSocket>

#include <functional>

namespace tev {

class Profile;

namespace cluster {

class TelnetLink final : public QObject {
    Q_OBJECT
public:
    // loginCall gives the call to log in with, at the moment of the prompt.
    TelnetLink(const Profile &profile, std::function<QString()> loginCall);

    // Starts connecting; false when a connection is already there or under way.
    bool connectTo(const TelnetHost &host);
    bool idle() const { return m_socket.state() == QAbstractSocket::UnconnectedState; }
    bool connected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    // A line to the node (CR LF added), when connected.
    void sendLine(const QString &text);
    void abort() { m_socket.abort(); }
    // What the socket holds for us at most: beyond it the node waits (TCP's
    // own flow control), so a flood cannot take the memory.
    static constexpr qint64 kReadBufferBytes = 256 * 1024;
    qint64 buffered() const { return m_socket.bytesAvailable(); }

Q_SIGNALS:
    void lineReceived(const QString &line);
    // The node closed the connection, or it could not be made.
    void ended();

private:
    void received();

    static constexpr qint64 kSliceBytes = 16 * 1024;
    static constexpr qint64 kSliceMs = 50;

    const Profile &m_profile;
    std::function<QString()> m_loginCall;
    QTcpSocket m_socket;
    TelnetAssembler m_lines;
    bool m_busy = false, m_arrived = false;   // the receive guard
    bool m_draining = false, m_endPending = false;   // the node is gone: take what is left, then end
};

} // namespace cluster
} // namespace tev
