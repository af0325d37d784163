#include "freshen/verify.h"

#include <QFile>

#include <sodium.h>

#ifndef FRESHEN_PUBLIC_KEY
#error "FRESHEN_PUBLIC_KEY: the publisher's Ed25519 public key in hex"
#endif

namespace tev::freshen {

namespace {

bool ready()
{
    static const bool ok = sodium_init() >= 0;
    return ok;
}

} // namespace

QByteArray publicKey()
{
    const QByteArray test = qgetenv("TEVLOG_UPDATE_KEY");
    const QByteArray key = QByteArray::fromHex(test.isEmpty() ? QByteArrayLiteral(FRESHEN_PUBLIC_KEY) : test);
    return key.size() == kPublicKeyBytes ? key : QByteArray();
}

bool signatureHolds(const QByteArray &message, const QByteArray &signature, const QByteArray &key)
{
    return ready() && key.size() == kPublicKeyBytes && signature.size() == kSignatureBytes
        && crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature.constData()),
                                       reinterpret_cast<const unsigned char *>(message.constData()),
                                       std::size_t(message.size()),
                                       reinterpret_cast<const unsigned char *>(key.constData()))
        == 0;
}

QByteArray sha256(const QByteArray &bytes)
{
    QByteArray out(crypto_hash_sha256_BYTES, '\0');
    if (!ready())
        return {};
    crypto_hash_sha256(reinterpret_cast<unsigned char *>(out.data()), reinterpret_cast<const unsigned char *>(bytes.constData()),
                       std::size_t(bytes.size()));
    return out;
}

QByteArray sha256OfFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    crypto_hash_sha256_state state;
    if (!ready() || crypto_hash_sha256_init(&state) != 0)
        return {};
    while (!f.atEnd()) {
        const QByteArray chunk = f.read(1 << 16);
        if (chunk.isEmpty() && f.error() != QFileDevice::NoError)
            return {};
        crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char *>(chunk.constData()), std::size_t(chunk.size()));
    }
    QByteArray out(crypto_hash_sha256_BYTES, '\0');
    crypto_hash_sha256_final(&state, reinterpret_cast<unsigned char *>(out.data()));
    return out;
}

} // namespace tev::freshen
