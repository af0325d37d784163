#pragma once
// Link — Responsibilities: one TCP connection between the master and a
// slave, admitted only after both sides proved the network key: the master
// sends its nonce, the slave its nonce and proof, the master its proof; the
// slave's station is the one of the port it reached. After that every
// message is sealed and opened with a sequence number; a message that does
// not open, a broken frame or a silent handshake closes the link.
// Collaborations: skyrelay/secure (framing, proofs, session), QTcpSocket.
#include "skyrelay/secure.h"

#include <QObject>
#include <QTimer>

#include <memory>

class QTcpSocket;

namespace tev::skyrelay {

class Link final : public QObject {
    Q_OBJECT
public:
    // The master's side of a connection accepted for station n.
    Link(QTcpSocket *socket, int station, QByteArray networkKey, QObject *parent = nullptr);
    // The slave's side: connects to host:port as station n.
    Link(const QString &host, quint16 port, int station, QByteArray networkKey, QObject *parent = nullptr);
    ~Link() override;

    int station() const { return m_station; }
    bool ready() const { return m_session != nullptr; }
    void send(const QByteArray &text);
    // Closes at once; lost() is not emitted for it.
    void close();
    qint64 bytesToWrite() const;

Q_SIGNALS:
    void established();
    void received(const QByteArray &text);
    // The link is gone: why, and the socket's error number (0 for a refusal of ours).
    void lost(const QString &why, int errorNumber);

private:
    void readFrames();
    void handshake(const QByteArray &frame);
    void fail(const QString &why, int errorNumber = 0);
    void setUp();

    QTcpSocket *m_socket;
    const int m_station;
    const QByteArray m_key;
    const bool m_master;
    QByteArray m_masterNonce, m_slaveNonce;
    FrameReader m_reader;
    std::unique_ptr<Session> m_session;
    QTimer m_handshakeLimit;
    bool m_closed = false;
};

} // namespace tev::skyrelay
