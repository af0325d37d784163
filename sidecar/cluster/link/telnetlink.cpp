#include "sidecar/cluster/link/telnetlink.h"

#include "common/keys/prtnc.h"
#include "common/logging.h"
#include "common/profile.h"

#include <QElapsedTimer>
#include <QTimer>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace tev::cluster {

TelnetLink::TelnetLink(const Profile &profile, std::function<QString()> loginCall) : m_profile(profile), m_loginCall(std::move(loginCall))
{
    m_socket.setReadBufferSize(kReadBufferBytes);
    connect(&m_socket, &QTcpSocket::readyRead, this, &TelnetLink::received);
    connect(&m_socket, &QTcpSocket::connected, this, [this] {
        // A node that goes away without a word (a dead line, a crashed host)
        // is noticed within about two minutes, not never.
        m_socket.setSocketOption(QAbstractSocket::KeepAliveOption, 1);
        const int fd = int(m_socket.socketDescriptor());
        const int idle = 60, interval = 15, count = 4;
        ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
        ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
        ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
    });
    // The node's last lines may still wait in a slice: they are taken, all
    // of them, before the end is told (the window closes the socket on it).
    connect(&m_socket, &QTcpSocket::disconnected, this, [this] {
        m_draining = true;
        if (m_busy) {
            m_endPending = true;   // the running receive tells it when done
            return;
        }
        received();
        m_draining = false;
        Q_EMIT ended();
    });
    connect(&m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        qCDebug(lcCluster) << "telnet:" << m_socket.errorString();
        if (m_socket.state() != QAbstractSocket::ConnectedState)
            Q_EMIT ended();
    });
}

bool TelnetLink::connectTo(const TelnetHost &host)
{
    if (!idle())
        return false;
    m_lines.reset();   // nothing of the last connection's half line
    m_socket.connectToHost(host.host, host.port);
    return true;
}

void TelnetLink::sendLine(const QString &text)
{
    if (connected())
        m_socket.write(text.toLatin1() + "\r\n");
}

void TelnetLink::received()
{
    // Data that arrives while a line is handled (a handler may wait) is taken
    // by this loop afterwards, not by a nested call.
    m_arrived = true;
    if (m_busy)
        return;
    m_busy = true;
    // A backlog is taken in slices: between them the event loop turns, so
    // the supervision tick and the host's commands are not held up.
    QElapsedTimer clock;
    clock.start();
    while (m_arrived) {
        m_arrived = false;
        QByteArray replies;
        const QStringList lines = m_lines.feed(m_socket.read(kSliceBytes), &replies);
        if (!replies.isEmpty())
            m_socket.write(replies);
        for (const QString &line : lines) {
            if (isLoginPrompt(line) && m_profile.read(keys::prtnc::TELNET_AUTOCONNECT) == 1)
                m_socket.write(m_loginCall().toLatin1() + "\r\n");
            Q_EMIT lineReceived(line);
        }
        if (m_socket.bytesAvailable() > 0) {
            if (!m_draining && clock.elapsed() >= kSliceMs) {
                QTimer::singleShot(0, this, &TelnetLink::received);
                break;
            }
            m_arrived = true;
        }
    }
    m_busy = false;
    if (m_endPending) {
        m_endPending = false;
        received();   // what came after the end was noticed
        m_draining = false;
        Q_EMIT ended();
    }
}

} // namespace tev::cluster
