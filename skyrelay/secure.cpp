/*
 * Protects the skyrelay link without touching sockets: frames carry a 4-byte length, a handshake
 * proves both sides hold the network key, and a Session seals and opens every later message. The
 * handshake order is: each side sends a nonce, then proof() and proofHolds() check the HMAC over a
 * context built from port, station and both nonces. After that, the same inputs derive one key per
 * direction, and seal()/open() bind each text to a strictly increasing sequence number. The
 * network key itself is kept as hex in an owner-only file.
 */
#include "skyrelay/secure.h"

#include "common/utilities.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <sodium.h>

namespace tev::skyrelay {

namespace {

bool sodiumReady()
{
    // The static local runs sodium_init only on the first call; a negative result leaves every
    // later call reporting false.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

QByteArray hmac(const QByteArray &key, const QByteArray &message)
{
    QByteArray out(crypto_auth_hmacsha256_BYTES, '\0');
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char *>(key.constData()), std::size_t(key.size()));
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char *>(message.constData()),
                                  std::size_t(message.size()));
    crypto_auth_hmacsha256_final(&state, reinterpret_cast<unsigned char *>(out.data()));
    return out;
}

bool sameCode(const QByteArray &a, const QByteArray &b)
{
    // The size check comes first because sodium_memcmp only compares the given length; the
    // comparison takes the same time wherever the codes differ.
    return a.size() == b.size() && sodium_memcmp(a.constData(), b.constData(), std::size_t(a.size())) == 0;
}

// What binds a proof or a key to this connection: its port, the slave's station and both nonces.
QByteArray context(const char *label, int port, int station, const QByteArray &masterNonce, const QByteArray &slaveNonce)
{
    // The label keeps proofs and direction keys apart even though they share the key, port,
    // station and nonces.
    return QByteArray("TevLog skyrelay 1 ") + label + ' ' + QByteArray::number(port) + ' ' + QByteArray::number(station) + ' '
        + masterNonce + slaveNonce;
}

QByteArray sequence(std::uint64_t n)
{
    QByteArray b(8, '\0');
    // Big-endian, so the sequence is the first eight bytes of each sealed head, where open() reads
    // it back.
    qToBigEndian(n, b.data());
    return b;
}

} // namespace

int stationForPort(int port)
{
    // The port is offset by 14370, so port 14375 gives station 5, while port 14371 gives 1, which
    // is out of range and yields 0.
    const int station = port - (kFirstPort - 2);
    return station >= 2 && station <= 12 ? station : 0;
}

QByteArray frame(const QByteArray &body)
{
    QByteArray out(4, '\0');
    // A 300-byte body gets the prefix 00 00 01 2C ahead of it.
    qToBigEndian(quint32(body.size()), out.data());
    return out + body;
}

void FrameReader::append(const QByteArray &bytes) { m_buffer += bytes; }

std::optional<QByteArray> FrameReader::next()
{
    if (m_broken || m_buffer.size() < 4)
        return std::nullopt;
    const quint32 length = qFromBigEndian<quint32>(m_buffer.constData());
    // An oversized length breaks the reader for good: the buffer is dropped, and every later
    // next() returns nothing.
    if (length > quint32(kMaxFrame)) {
        m_broken = true;
        m_buffer.clear();
        return std::nullopt;
    }
    // An incomplete frame stays buffered, header included, until append() brings the rest.
    if (m_buffer.size() < 4 + qsizetype(length))
        return std::nullopt;
    QByteArray body = m_buffer.mid(4, length);
    m_buffer.remove(0, 4 + length);
    return body;
}

QByteArray newNetworkKey()
{
    QByteArray key(kKeyBytes, '\0');
    if (sodiumReady())
        randombytes_buf(key.data(), std::size_t(key.size()));
    return key;
}

// Nonces reuse the key generator because kNonceBytes and kKeyBytes are both 32.
QByteArray newNonce() { return newNetworkKey(); }

std::optional<QByteArray> readNetworkKey(const QString &path, QString *why)
{
    auto refuse = [why](const QString &text) {
        if (why)
            *why = text;
        return std::nullopt;
    };
    const QFileInfo info(path);
    if (!info.exists())
        return refuse(QStringLiteral("no network key file %1").arg(path));
    // Only its owner may read or write it.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
        | QFileDevice::WriteOther | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    // Any group or other permission bit, even execute, refuses the file.
    if (info.permissions() & others)
        return refuse(QStringLiteral("the network key file %1 may be read by others: chmod 600 it").arg(path));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("the network key file %1 cannot be read").arg(path));
    const QByteArray key = QByteArray::fromHex(f.readAll().trimmed());
    if (key.size() != kKeyBytes)
        return refuse(QStringLiteral("the network key file %1 holds no key of %2 bytes").arg(path).arg(kKeyBytes));
    return key;
}

bool writeNetworkKey(const QString &path, const QByteArray &key, QString *why)
{
    return writeOwnerOnlyFile(path, key.toHex() + '\n', why);
}

QByteArray proof(Session::Role prover, const QByteArray &networkKey, int port, int station, const QByteArray &masterNonce,
                 const QByteArray &slaveNonce)
{
    return hmac(networkKey, context(prover == Session::Master ? "master proof" : "slave proof", port, station, masterNonce,
                                    slaveNonce));
}

bool proofHolds(Session::Role prover, const QByteArray &networkKey, int port, int station, const QByteArray &masterNonce,
                const QByteArray &slaveNonce, const QByteArray &code)
{
    // Fixed nonce sizes keep the raw concatenation in context() unambiguous.
    return masterNonce.size() == kNonceBytes && slaveNonce.size() == kNonceBytes
        && sameCode(proof(prover, networkKey, port, station, masterNonce, slaveNonce), code);
}

Session::Session(Role role, const QByteArray &networkKey, int port, int station, const QByteArray &masterNonce,
                 const QByteArray &slaveNonce)
{
    const QByteArray toSlave = hmac(networkKey, context("master to slave", port, station, masterNonce, slaveNonce));
    const QByteArray toMaster = hmac(networkKey, context("slave to master", port, station, masterNonce, slaveNonce));
    // Each direction gets its own key, so a message reflected back to its sender fails the code
    // check.
    m_sendKey = role == Master ? toSlave : toMaster;
    m_receiveKey = role == Master ? toMaster : toSlave;
}

QByteArray Session::seal(const QByteArray &text)
{
    // The counter is incremented before use, so the first message carries 1, matching open()'s
    // expectation of m_received + 1.
    const QByteArray head = sequence(++m_sent) + text;
    return head + hmac(m_sendKey, head);
}

std::optional<QByteArray> Session::open(const QByteArray &body)
{
    // A body needs at least eight sequence bytes plus the 32-byte code.
    if (body.size() < 8 + kCodeBytes)
        return std::nullopt;
    const QByteArray head = body.first(body.size() - kCodeBytes);
    if (!sameCode(hmac(m_receiveKey, head), body.last(kCodeBytes)))
        return std::nullopt;
    if (qFromBigEndian<quint64>(head.constData()) != m_received + 1)
        return std::nullopt;   // replayed, reordered or lost: the link is not to be trusted
    // The counter advances only after both the code and the sequence check pass, so a refused
    // message leaves it unchanged.
    ++m_received;
    return head.mid(8);
}

} // namespace tev::skyrelay
