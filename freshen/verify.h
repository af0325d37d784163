#pragma once
// What makes a download trustworthy: the update list's detached Ed25519
// signature checked against the publisher's public key, and each file's
// SHA-256 against the list's line. libsodium does the cryptography.
#include <QByteArray>
#include <QString>

#include <memory>

namespace tev::freshen {

inline constexpr int kPublicKeyBytes = 32;
inline constexpr int kSignatureBytes = 64;

// The publisher's public key this program was built with (32 bytes), or the
// one TEVLOG_UPDATE_KEY gives in hex (a test server's).
QByteArray publicKey();
bool signatureHolds(const QByteArray &message, const QByteArray &signature, const QByteArray &key);
// SHA-256 over bytes as they arrive: a download is checked without reading
// it back.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256 &) = delete;
    Sha256 &operator=(const Sha256 &) = delete;
    void add(const QByteArray &bytes);
    QByteArray result();   // empty when the library could not start

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace tev::freshen
