/*
 * Wraps libsodium for the updater: detached Ed25519 signature checks, and an incremental SHA-256
 * whose state sits behind a pointer so the header needs no libsodium types. Both start the library
 * once through ready() and refuse when it cannot start: signatureHolds returns false, and Sha256
 * gives an empty result.
 */
#include "freshen/verify.h"

#include <sodium.h>

#ifndef FRESHEN_PUBLIC_KEY
#error "FRESHEN_PUBLIC_KEY: the publisher's Ed25519 public key in hex"
#endif

namespace tev::freshen {

namespace {

bool ready()
{
    // A function-local static, so sodium_init runs once on first use; a negative result marks the
    // library as unusable from then on.
    static const bool ok = sodium_init() >= 0;
    return ok;
}

} // namespace

QByteArray publicKey()
{
    const QByteArray test = qgetenv("TEVLOG_UPDATE_KEY");
    // A key given in the environment replaces the built-in one. A value that does not decode to 32
    // bytes gives an empty key, which signatureHolds rejects.
    const QByteArray key = QByteArray::fromHex(test.isEmpty() ? QByteArrayLiteral(FRESHEN_PUBLIC_KEY) : test);
    return key.size() == kPublicKeyBytes ? key : QByteArray();
}

bool signatureHolds(const QByteArray &message, const QByteArray &signature, const QByteArray &key)
{
    // Both sizes are checked before the raw pointers are passed, because the library reads fixed
    // lengths from them.
    return ready() && key.size() == kPublicKeyBytes && signature.size() == kSignatureBytes
        && crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature.constData()),
                                       reinterpret_cast<const unsigned char *>(message.constData()),
                                       std::size_t(message.size()),
                                       reinterpret_cast<const unsigned char *>(key.constData()))
        == 0;
}

struct Sha256::State {
    crypto_hash_sha256_state state;
    bool ok;
};

Sha256::Sha256() : m_state(std::make_unique<State>())
{
    m_state->ok = ready() && crypto_hash_sha256_init(&m_state->state) == 0;
}

Sha256::~Sha256() = default;

void Sha256::add(const QByteArray &bytes)
{
    if (m_state->ok)
        crypto_hash_sha256_update(&m_state->state, reinterpret_cast<const unsigned char *>(bytes.constData()), std::size_t(bytes.size()));
}

QByteArray Sha256::result()
{
    QByteArray out(crypto_hash_sha256_BYTES, '\0');
    if (!m_state->ok || crypto_hash_sha256_final(&m_state->state, reinterpret_cast<unsigned char *>(out.data())) != 0)
        return {};
    // The state is spent after final: with ok false, later add calls do nothing and result returns
    // empty.
    m_state->ok = false;
    return out;
}

} // namespace tev::freshen
