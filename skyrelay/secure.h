#pragma once
// The skyrelay link's protection, without sockets: each message kept whole
// by a length in front of it; the stations proving to each other that they
// hold the network's key (a challenge-response of HMAC-SHA-256 codes, both
// ways, bound to the master's port and so to the slave's station number);
// and every message after that carrying a sequence number and a code made
// with a key of the session and of its direction, so that a changed,
// replayed, reordered or foreign message is refused. libsodium does the
// cryptography.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace tev::skyrelay {

inline constexpr int kKeyBytes = 32;
inline constexpr int kNonceBytes = 32;
inline constexpr int kCodeBytes = 32;
inline constexpr qsizetype kMaxFrame = 64 * 1024;   // a longer length closes the link
inline constexpr int kFirstPort = 14372;            // station 2; station n listens-for at 14370 + n

// The station number a slave must be on the master's port; 0 for a port of none.
int stationForPort(int port);

// A message with its length in front (4 bytes, most significant first).
QByteArray frame(const QByteArray &body);

// What arrives in pieces, as whole messages.
class FrameReader {
public:
    void append(const QByteArray &bytes);
    std::optional<QByteArray> next();
    bool broken() const { return m_broken; }   // a length over kMaxFrame: close the link

private:
    QByteArray m_buffer;
    bool m_broken = false;
};

// The network's key: kKeyBytes random bytes, hex in a file only its owner
// may read or write (not TEVLOG.INI, which the shared folder may expose).
std::optional<QByteArray> readNetworkKey(const QString &path, QString *why = nullptr);
bool writeNetworkKey(const QString &path, const QByteArray &key, QString *why = nullptr);
QByteArray newNetworkKey();

// The keys of one connection, after both sides proved the network key.
class Session {
public:
    enum Role { Master, Slave };
    Session(Role role, const QByteArray &networkKey, int port, int station, const QByteArray &masterNonce,
            const QByteArray &slaveNonce);

    // A message to send: sequence number, text, code.
    QByteArray seal(const QByteArray &text);
    // A message received: its text, or nothing when the code, the sequence
    // number (each exactly one more than the last) or the size is wrong.
    std::optional<QByteArray> open(const QByteArray &body);

private:
    QByteArray m_sendKey, m_receiveKey;
    std::uint64_t m_sent = 0, m_received = 0;
};

// The handshake's pieces: the nonce each side sends, and the proofs.
QByteArray newNonce();
QByteArray proof(Session::Role prover, const QByteArray &networkKey, int port, int station, const QByteArray &masterNonce,
                 const QByteArray &slaveNonce);
bool proofHolds(Session::Role prover, const QByteArray &networkKey, int port, int station, const QByteArray &masterNonce,
                const QByteArray &slaveNonce, const QByteArray &code);

} // namespace tev::skyrelay
