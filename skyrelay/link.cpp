/*
 * Carries one station's messages over TCP as frames. A handshake comes first, in which both sides
 * prove they hold the network key over two fresh nonces; after it, text is sealed and opened by a
 * Session. The master side wraps an accepted socket and speaks first with hello and its nonce,
 * while the slave side connects and waits. Both arm a ten-second handshake limit. Errors,
 * disconnects, the timeout and bad frames all go through fail(), which closes once and emits lost.
 */
#include "skyrelay/link.h"

#include "common/logging.h"
#include "skyrelay/protocol.h"

#include <QTcpSocket>

namespace tev::skyrelay {

namespace {

const QByteArray kHello = QByteArrayLiteral("SKYRELAY1");
constexpr int kHandshakeMs = 10000;

// Proofs and the session are bound to this port number, so each station's link differs.
int logicalPort(int station) { return kPortBase + station; }

} // namespace

Link::Link(QTcpSocket *socket, int station, QByteArray networkKey, QObject *parent)
    : QObject(parent), m_socket(socket), m_station(station), m_key(std::move(networkKey)), m_master(true)
{
    // The link takes the socket as a child, so the socket is deleted with the link.
    m_socket->setParent(this);
    setUp();
    m_masterNonce = newNonce();
    m_socket->write(frame(kHello + m_masterNonce));
}

Link::Link(const QString &host, quint16 port, int station, QByteArray networkKey, QObject *parent)
    : QObject(parent), m_socket(new QTcpSocket(this)), m_station(station), m_key(std::move(networkKey)), m_master(false)
{
    setUp();
    m_socket->connectToHost(host, port);
}

// Marks the link closed so that socket signals arriving during destruction do nothing.
Link::~Link() { m_closed = true; }

void Link::setUp()
{
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    connect(m_socket, &QTcpSocket::readyRead, this, &Link::readFrames);
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        fail(m_socket->errorString(), int(e));
    });
    connect(m_socket, &QTcpSocket::disconnected, this, [this] { fail(QStringLiteral("closed by the other side")); });
    m_handshakeLimit.setSingleShot(true);
    connect(&m_handshakeLimit, &QTimer::timeout, this, [this] { fail(QStringLiteral("no handshake")); });
    m_handshakeLimit.start(kHandshakeMs);
}

qint64 Link::bytesToWrite() const { return m_socket->bytesToWrite(); }

void Link::send(const QByteArray &text)
{
    // Before the handshake ends or after closing, text is dropped silently.
    if (m_closed || !m_session)
        return;
    m_socket->write(frame(m_session->seal(text)));
}

void Link::close()
{
    if (std::exchange(m_closed, true))
        return;
    m_handshakeLimit.stop();
    // Disconnecting first keeps close() from firing disconnected back into fail().
    m_socket->disconnect(this);
    m_socket->flush();
    m_socket->close();
}

void Link::fail(const QString &why, int errorNumber)
{
    if (m_closed)
        return;
    // Closing before emitting means a handler sees a closed link, and a second fail() from it
    // returns at once.
    close();
    Q_EMIT lost(why, errorNumber);
}

void Link::readFrames()
{
    const QByteArray bytes = m_socket->readAll();
    qCDebug(lcNet) << "link of" << m_station << (m_master ? "at the master" : "at the slave") << "read" << bytes.size();
    m_reader.append(bytes);
    // Rechecks m_closed each round, because fail() or a receiver of received may have closed the
    // link.
    while (!m_closed) {
        std::optional<QByteArray> body = m_reader.next();
        if (m_reader.broken())
            return fail(QStringLiteral("a message too long"));
        if (!body)
            return;
        // Until a session exists, every frame is a handshake step.
        if (!m_session) {
            handshake(*body);
            continue;
        }
        std::optional<QByteArray> text = m_session->open(*body);
        if (!text)
            return fail(QStringLiteral("a message with a wrong code or sequence"));
        Q_EMIT received(*text);
    }
}

void Link::handshake(const QByteArray &body)
{
    const int port = logicalPort(m_station);
    if (!body.startsWith(kHello))
        return fail(QStringLiteral("not a skyrelay station"));
    const QByteArray rest = body.mid(kHello.size());
    if (m_master) {
        // The slave's nonce and proof.
        if (rest.size() != kNonceBytes + kCodeBytes)
            return fail(QStringLiteral("a broken handshake"));
        m_slaveNonce = rest.first(kNonceBytes);
        if (!proofHolds(Session::Slave, m_key, port, m_station, m_masterNonce, m_slaveNonce, rest.last(kCodeBytes)))
            return fail(QStringLiteral("no proof of the network key"));
        m_socket->write(frame(kHello + proof(Session::Master, m_key, port, m_station, m_masterNonce, m_slaveNonce)));
    } else if (m_masterNonce.isEmpty()) {
        // The master's nonce: answer with ours and our proof.
        if (rest.size() != kNonceBytes)
            return fail(QStringLiteral("a broken handshake"));
        // Slave, first frame: stores the master's nonce, replies with its own nonce and proof, and
        // waits for the master's proof before building any session.
        m_masterNonce = rest;
        m_slaveNonce = newNonce();
        m_socket->write(frame(kHello + m_slaveNonce + proof(Session::Slave, m_key, port, m_station, m_masterNonce, m_slaveNonce)));
        return;
    } else if (!proofHolds(Session::Master, m_key, port, m_station, m_masterNonce, m_slaveNonce, rest)) {
        return fail(QStringLiteral("the master gave no proof of the network key"));
    }
    // Reached by the master after checking the slave's proof and by the slave after checking the
    // master's; only from here on do send() and received carry text.
    m_handshakeLimit.stop();
    m_session = std::make_unique<Session>(m_master ? Session::Master : Session::Slave, m_key, port, m_station, m_masterNonce,
                                          m_slaveNonce);
    Q_EMIT established();
}

} // namespace tev::skyrelay
