// updatesim: the updater's server and the publisher's signing, for tests,
// the demo and whoever publishes updates.
//
//   updatesim serve --dir DIR [--port N]    HTTP/1.0 on loopback: GET /files/NAME gives DIR/NAME
//       standard input: "fault NAME MODE" with MODE one of none, 404 (an error
//       page with its length), nolength, truncate, stall, bigheaders, gzip,
//       twolengths (a false Content-Length, one byte more, before the true one),
//       trickle (the answer a byte every 500 ms), huge (3 GiB announced, the
//       file's bytes sent, the connection left open).
//       Reports "port N", "GET /files/NAME".
//   updatesim keygen SECRET-FILE            a new Ed25519 key pair: the secret key
//                                           (owner only) into the file, the public key printed
//   updatesim sign SECRET-FILE FILE         FILE.sig, the detached signature of FILE
//   updatesim hash FILE...                  "sha256=NAME,HEX,SIZE" lines for the update list
#include "tools/common/cli.h"
#include "tools/common/stdinlines.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

#include <sodium.h>

namespace {

// Returns an empty array when the file cannot be opened, so the callers treat an unreadable file
// like an empty one.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int keygen(const QString &secretPath)
{
    // crypto_sign_keypair fills both arrays; the secret key, hex-encoded with a newline, is what
    // sign reads back.
    unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(pk, sk);
    QSaveFile f(secretPath);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failure at
    // any step leaves an existing key file as it was.
    if (!f.open(QIODevice::WriteOnly) || !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || f.write(QByteArray(reinterpret_cast<char *>(sk), sizeof sk).toHex() + '\n') <= 0 || !f.commit()) {
        say(QStringLiteral("cannot write %1").arg(secretPath));
        return 1;
    }
    say(QStringLiteral("public ") + QString::fromLatin1(QByteArray(reinterpret_cast<char *>(pk), sizeof pk).toHex()));
    return 0;
}

int sign(const QString &secretPath, const QString &file)
{
    // trimmed drops the newline keygen wrote; anything that does not decode to exactly
    // crypto_sign_SECRETKEYBYTES bytes is refused.
    const QByteArray sk = QByteArray::fromHex(readAll(secretPath).trimmed());
    if (sk.size() != crypto_sign_SECRETKEYBYTES) {
        say(QStringLiteral("%1 holds no secret key").arg(secretPath));
        return 1;
    }
    const QByteArray message = readAll(file);
    unsigned char sig[crypto_sign_BYTES];
    // The signature covers the whole file read at once and is stored raw, crypto_sign_BYTES long,
    // not hex like the key.
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char *>(message.constData()), std::size_t(message.size()),
                         reinterpret_cast<const unsigned char *>(sk.constData()));
    QSaveFile out(file + QStringLiteral(".sig"));
    if (!out.open(QIODevice::WriteOnly) || out.write(reinterpret_cast<char *>(sig), sizeof sig) != qint64(sizeof sig) || !out.commit())
        return 1;
    say(QStringLiteral("signed %1").arg(file));
    return 0;
}

int hash(const QStringList &files)
{
    for (const QString &file : files) {
        const QByteArray bytes = readAll(file);
        unsigned char h[crypto_hash_sha256_BYTES];
        crypto_hash_sha256(h, reinterpret_cast<const unsigned char *>(bytes.constData()), std::size_t(bytes.size()));
        // One line per file: its base name, the lowercase hex digest and its size in bytes, e.g.
        // sha256=app.zip,<64 hex digits>,1048576.
        say(QStringLiteral("sha256=%1,%2,%3")
                .arg(QFileInfo(file).fileName(), QString::fromLatin1(QByteArray(reinterpret_cast<char *>(h), sizeof h).toHex()))
                .arg(bytes.size()));
    }
    return 0;
}

class Server {
public:
    explicit Server(QString dir) : m_dir(std::move(dir))
    {
        // Each connection gets its own request buffer, used by the socket's callbacks and freed
        // when the socket disconnects.
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                auto *request = new QByteArray;
                QObject::connect(s, &QTcpSocket::readyRead, [this, s, request] {
                    *request += s->readAll();
                    // Only the header block is awaited: once the blank line arrives the request is
                    // answered and the buffer emptied, and any body is ignored.
                    if (request->contains("\r\n\r\n")) {
                        answer(s, *request);
                        request->clear();
                    }
                });
                QObject::connect(s, &QTcpSocket::disconnected, [s, request] {
                    delete request;
                    s->deleteLater();
                });
            }
        });
    }
    bool listen(quint16 port) { return m_server.listen(QHostAddress::LocalHost, port); }
    quint16 port() const { return m_server.serverPort(); }
    void setFault(const QString &name, const QString &mode) { m_faults[name] = mode; }

private:
    void answer(QTcpSocket *s, const QByteArray &request)
    {
        // From "GET /files/a.bin HTTP/1.0" the second word is /files/a.bin, and mid(7) leaves
        // a.bin.
        const QByteArray path = request.split(' ').value(1);
        say(QStringLiteral("GET ") + QString::fromLatin1(path));
        const QString name = QString::fromLatin1(path.mid(7));   // after "/files/"
        const QString fault = m_faults.value(name, QStringLiteral("none"));
        QFile f(m_dir + u'/' + name);
        // Names with a slash are refused, so only files directly in the served folder are
        // reachable; the 404 fault gets the same error page.
        if (!path.startsWith("/files/") || name.contains(u'/') || !f.open(QIODevice::ReadOnly) || fault == u"404") {
            const QByteArray page = "<html><body>404 Not Found</body></html>";
            s->write("HTTP/1.0 404 Not Found\r\nContent-Type: text/html\r\nContent-Length: " + QByteArray::number(page.size())
                     + "\r\n\r\n" + page);
            s->disconnectFromHost();
            return;
        }
        const QByteArray body = f.readAll();
        QByteArray head = "HTTP/1.0 200 OK\r\nContent-Type: application/octet-stream\r\n";
        // twolengths adds a length one byte too large here, and the true one follows below because
        // the mode is neither huge nor nolength.
        if (fault == u"twolengths")
            head += "Content-Length: " + QByteArray::number(body.size() + 1) + "\r\n";
        if (fault == u"huge")
            head += "Content-Length: 3221225472\r\n";
        else if (fault != u"nolength")
            head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        if (fault == u"gzip")
            head += "Content-Encoding: gzip\r\n";
        // 2000 filler lines of about 55 bytes each make a header block of over 100 KB.
        if (fault == u"bigheaders")
            for (int i = 0; i < 2000; ++i)
                head += "X-Filler-" + QByteArray::number(i) + ": " + QByteArray(40, 'x') + "\r\n";
        head += "\r\n";
        // huge and stall return without disconnectFromHost, so the connection stays open until the
        // client closes it.
        if (fault == u"huge") {
            s->write(head + body);
            return;
        }
        if (fault == u"stall") {
            s->write(head + body.left(body.size() / 2));   // and then nothing, the connection open
            return;
        }
        if (fault == u"trickle") {   // one byte every 500 ms: never silent long, never done
            // The timer is a child of the socket and dies with it; the shared pointer keeps the
            // unsent bytes alive across ticks.
            auto *drip = new QTimer(s);
            auto rest = std::make_shared<QByteArray>(head + body);
            QObject::connect(drip, &QTimer::timeout, s, [s, drip, rest] {
                s->write(rest->left(1));
                rest->remove(0, 1);
                if (rest->isEmpty()) {
                    drip->stop();
                    s->disconnectFromHost();
                }
            });
            drip->start(500);
            return;
        }
        // disconnectFromHost closes only after the written bytes are sent; truncate sends half the
        // body under the full Content-Length.
        s->write(head + (fault == u"truncate" ? body.left(body.size() / 2) : body));
        s->disconnectFromHost();
    }

    QTcpServer m_server;
    QString m_dir;
    QHash<QString, QString> m_faults;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // libsodium has to be initialised before any key, signature or hash call; a negative result
    // means it cannot be used.
    if (sodium_init() < 0)
        return 1;
    const QStringList args = app.arguments();
    const QString command = args.value(1);
    if (command == u"keygen" && args.size() == 3)
        return keygen(args[2]);
    if (command == u"sign" && args.size() == 4)
        return sign(args[2], args[3]);
    if (command == u"hash")
        return hash(args.mid(2));
    if (command != u"serve") {
        say(QStringLiteral("usage: updatesim serve --dir DIR [--port N] | keygen SECRET | sign SECRET FILE | hash FILE..."));
        return 2;
    }
    Server server(argument(args, "--dir", QStringLiteral(".")));
    // Port 0 lets the system choose; the chosen port is reported as "port N" for the caller to
    // read.
    if (!server.listen(quint16(argument(args, "--port", QStringLiteral("0")).toUInt()))) {
        say(QStringLiteral("cannot listen"));
        return 1;
    }
    StdinLines input([&server](const QString &line) {
        const QStringList w = line.trimmed().split(u' ', Qt::SkipEmptyParts);
        // A fault line sets the mode for one file name, replacing any earlier one; none, or any
        // unknown word, serves the file normally.
        if (w.value(0) == u"fault" && w.size() == 3) {
            server.setFault(w[1], w[2]);
            say(QStringLiteral("ok ") + line.trimmed());
        }
    });
    say(QStringLiteral("port %1").arg(server.port()));
    return app.exec();
}
