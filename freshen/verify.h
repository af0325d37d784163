#pragma once
// What makes a download trustworthy: the update list's detached Ed25519
// signature checked against the publisher's public key, and each file's
// SHA-256 against the list's line. libsodium does the cryptography.
#include <QByteArray>
#include <QString>

namespace tev::freshen {

inline constexpr int kPublicKeyBytes = 32;
inline constexpr int kSignatureBytes = 64;

// The publisher's public key this program was built with (32 bytes), or the
// one TEVLOG_UPDATE_KEY gives in hex (a test server's).
QByteArray publicKey();
bool signatureHolds(const QByteArray &message, const QByteArray &signature, const QByteArray &key);
QByteArray sha256(const QByteArray &bytes);
// A file's SHA-256; empty when it cannot be read.
QByteArray sha256OfFile(const QString &path);

} // namespace tev::freshen
