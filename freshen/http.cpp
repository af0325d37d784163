/*
 * Fetches one file over a single HTTP/1.0 connection and accepts it only under strict rules.
 * splitAddress and httpRequest make the request, and start opens "<path>.part" and connects the
 * socket's signals. readAnswer gathers the header, lets readHeader check it, and then writes and
 * hashes the body. closed judges the finished body, and the 200 ms watch timer ends transfers that
 * stall or run too slowly. Every outcome passes through end, which keeps only the first result,
 * releases the socket, renames or deletes the part file, and emits finished; run wraps start in a
 * local event loop for callers that wait.
 */
#include "freshen/http.h"

#include <QEventLoop>
#include <QTcpSocket>

#include <algorithm>

namespace tev::freshen {

bool splitAddress(const QString &address, QString &host, quint16 &port, QString &path)
{
    if (!address.startsWith(u"http://"))
        return false;
    const QString rest = address.mid(7);
    const qsizetype slash = rest.indexOf(u'/');
    QString hostPort = slash < 0 ? rest : rest.left(slash);
    path = slash < 0 ? QStringLiteral("/") : rest.mid(slash);
    port = 80;
    // lastIndexOf takes the text after the final colon as the port; a port of 0, above 65535, or
    // not a number fails the split.
    if (const qsizetype colon = hostPort.lastIndexOf(u':'); colon >= 0) {
        bool ok = false;
        const uint p = hostPort.mid(colon + 1).toUInt(&ok);
        if (!ok || p == 0 || p > 65535)
            return false;
        port = quint16(p);
        hostPort.truncate(colon);
    }
    host = hostPort;
    // The path goes into the request line unchanged, so CR, LF or a space in it is refused, and so
    // is an empty host.
    return !host.isEmpty() && !path.contains(u'\r') && !path.contains(u'\n') && !path.contains(u' ');
}

QByteArray httpRequest(const QString &path, const QString &hostHeader)
{
    return "GET " + path.toLatin1() + " HTTP/1.0\r\n"
           "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/vnd.ms-powerpoint, "
           "application/vnd.ms-excel, application/msword, application/x-comet, */*\r\n"
           "Accept-Language: en\r\n"
           "Accept-Encoding: identity\r\n"   // the bytes stored must be the file's own
           "Cache-Control: no-cache\r\n"
           "Proxy-Connection: Keep-Alive\r\n"
           "User-Agent: TevLog-Freshen/1.0\r\n"
           "Host: " + hostHeader.toLatin1() + "\r\n"
           "\r\n";
}

HttpDownload::HttpDownload(QObject *parent) : QObject(parent)
{
    // Each tick restarts the stall clock if any header or body bytes arrived since the last tick,
    // and ends the transfer as Stalled once nothing has come for m_stallMs.
    connect(&m_watch, &QTimer::timeout, this, [this] {
        if (m_bodyBytes + m_header.size() != m_lastCount) {
            m_lastCount = m_bodyBytes + m_header.size();
            m_sinceProgress.restart();
            Q_EMIT progress(m_bodyBytes, m_length);
        } else if (m_sinceProgress.elapsed() >= m_stallMs) {
            end(Result::Stalled, QStringLiteral("no data for %1 s").arg(m_stallMs / 1000.0));
            return;
        }
        // A total deadline: with the default 28000 ms and 1,048,576 bytes announced, allowed =
        // 28000 + 1,024,000 ms. A length still -1 before the header counts as 0.
        const qint64 allowed = m_stallMs + std::max<qint64>(m_length, 0) * 1000 / kMinimumRate;
        if (m_result == Result::Running && m_sinceStart.elapsed() > allowed)
            end(Result::Stalled, QStringLiteral("%1 of %2 bytes in %3 s: too slow").arg(m_bodyBytes).arg(m_length).arg(allowed / 1000.0));
    });
}

HttpDownload::~HttpDownload()
{
    // A transfer still running when the object is destroyed is ended as Failed, so its part file
    // is removed.
    if (m_result == Result::Running && m_socket)
        end(Result::Failed, QStringLiteral("abandoned"));
}

void HttpDownload::start(const QString &address, const QString &localPath)
{
    // Every field is reset, so one object can run several transfers one after another.
    m_result = Result::Running;
    m_why.clear();
    m_header.clear();
    m_headerPending = true;
    m_length = -1;
    m_bodyBytes = m_lastCount = 0;
    m_path = localPath;
    m_hash = std::make_unique<Sha256>();
    m_sha256.clear();
    QString host, path;
    quint16 port = 80;
    if (!splitAddress(address, host, port, path))
        return end(Result::Failed, QStringLiteral("not an http:// address: %1").arg(address));
    m_file.setFileName(localPath + QStringLiteral(".part"));
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return end(Result::Failed, QStringLiteral("%1 cannot be written").arg(m_file.fileName()));
    m_socket = new QTcpSocket(this);
    // The Host header carries the port only when it is not 80.
    const QByteArray request = httpRequest(path, port == 80 ? host : host + u':' + QString::number(port));
    connect(m_socket, &QTcpSocket::connected, this, [this, request] { m_socket->write(request); });
    connect(m_socket, &QTcpSocket::readyRead, this, &HttpDownload::readAnswer);
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        // The server closing the connection is the normal end of an HTTP/1.0 body, so it is judged
        // by closed rather than treated as an error.
        if (e == QAbstractSocket::RemoteHostClosedError)
            return closed();
        end(Result::Failed, m_socket->errorString());
    });
    connect(m_socket, &QTcpSocket::disconnected, this, &HttpDownload::closed);
    m_sinceProgress.start();
    m_sinceStart.start();
    m_watch.start(200);
    m_socket->connectToHost(host, port);
}

HttpDownload::Result HttpDownload::run(const QString &address, const QString &localPath)
{
    QEventLoop loop;
    connect(this, &HttpDownload::finished, &loop, &QEventLoop::quit);
    start(address, localPath);
    // Only a start that is still running needs the loop; one that failed at once has already
    // emitted finished.
    if (m_result == Result::Running)
        loop.exec();
    return m_result;
}

void HttpDownload::readAnswer()
{
    if (m_result != Result::Running)
        return;
    QByteArray bytes = m_socket->readAll();
    if (m_headerPending) {
        m_header += bytes;
        // The local end shadows the member function, hence this->end below.
        const qsizetype end = m_header.indexOf("\r\n\r\n");
        if (end < 0) {
            if (m_header.size() > kMaxHeader)
                this->end(Result::Failed, QStringLiteral("the answer's header is too long"));
            return;
        }
        if (end > kMaxHeader)
            return this->end(Result::Failed, QStringLiteral("the answer's header is too long"));
        // The bytes after the blank line are the start of the body. Example: with the blank line
        // at 120 in 500 bytes, 376 body bytes remain, and the header keeps its last line's CRLF.
        bytes = m_header.mid(end + 4);
        m_header.truncate(end + 2);
        if (!readHeader())
            return;
        m_headerPending = false;
    }
    m_bodyBytes += bytes.size();
    // The count is checked before the write, so bytes beyond Content-Length never reach the file.
    if (m_bodyBytes > m_length)
        return end(Result::Failed, QStringLiteral("more bytes than announced"));
    if (m_file.write(bytes) != bytes.size())
        return end(Result::Failed, QStringLiteral("%1 cannot be written").arg(m_file.fileName()));
    // The hash gets exactly the bytes written to the file.
    m_hash->add(bytes);
}

bool HttpDownload::readHeader()
{
    // trimmed strips each line's trailing CR left by splitting on LF.
    const QList<QByteArray> lines = m_header.split('\n');
    const QByteArray status = lines.value(0).trimmed();
    // "HTTP/1.0 200 OK" or "HTTP/1.1 200": only a 200 is the file.
    const QList<QByteArray> words = status.split(' ');
    if (words.size() < 2 || !words[0].startsWith("HTTP/1.") || words[1] != "200") {
        end(Result::Failed, QStringLiteral("the server answered %1").arg(QString::fromLatin1(status.left(80))));
        return false;
    }
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        // Header names are lowercased, so "Content-Length" and "content-length" match alike.
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-length") {
            bool ok = false;
            const qint64 n = value.toLongLong(&ok);
            if (!ok || n < 0) {
                end(Result::Failed, QStringLiteral("a Content-Length that is no number"));
                return false;
            }
            // Two that differ leave the body's end unknown (RFC 7230 3.3.2): refused.
            if (m_length >= 0 && m_length != n) {
                end(Result::Failed, QStringLiteral("two different Content-Lengths"));
                return false;
            }
            m_length = n;
            // m_length is set before this check, so the failure's progress signal reports the
            // announced size.
            if (m_largest >= 0 && n > m_largest) {
                end(Result::Failed, QStringLiteral("%1 bytes announced, more than this file ever has").arg(n));
                return false;
            }
        } else if ((name == "content-encoding" || name == "transfer-encoding") && value.toLower() != "identity") {
            end(Result::Failed, QStringLiteral("an encoded answer (%1)").arg(QString::fromLatin1(value.left(40))));
            return false;
        }
    }
    // Without a Content-Length the body's end cannot be checked, so the answer is refused.
    if (m_length < 0) {
        end(Result::Failed, QStringLiteral("no Content-Length"));
        return false;
    }
    Q_EMIT progress(0, m_length);
    return true;
}

void HttpDownload::closed()
{
    if (m_result != Result::Running)
        return;
    // Data still buffered when the connection drops is read first, so it counts before the length
    // is compared.
    if (m_socket->bytesAvailable() > 0)
        readAnswer();
    if (m_result != Result::Running)
        return;
    if (m_headerPending)
        return end(Result::Failed, QStringLiteral("the connection closed before the header's end"));
    if (m_bodyBytes != m_length)
        return end(Result::Failed, QStringLiteral("%1 of %2 bytes").arg(m_bodyBytes).arg(m_length));
    end(Result::Done, {});
}

void HttpDownload::end(Result result, const QString &why)
{
    // Only the first call sets the result; later calls, such as one from the destructor, do
    // nothing.
    if (m_result != Result::Running)
        return;
    m_result = result;
    m_why = why;
    m_watch.stop();
    if (m_socket) {
        // The socket's signals are disconnected first, so abort cannot re-enter closed or the
        // error handler.
        m_socket->disconnect(this);
        m_socket->abort();
        // deleteLater is used because end may run inside one of this socket's own signals.
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    const QString part = m_file.fileName();
    // A write the disk refused at the end is a failed transfer, not a file.
    if (result == Result::Done && (!m_file.flush() || m_file.size() != m_bodyBytes)) {
        m_result = Result::Failed;
        m_why = QStringLiteral("%1 cannot be written").arg(part);
    }
    m_file.close();
    if (m_result == Result::Done) {
        m_sha256 = m_hash->result();
        // Any existing target file is removed first so the rename can take its name; if the rename
        // fails the transfer counts as Failed and the part file is deleted.
        QFile::remove(m_path);
        if (!QFile::rename(part, m_path)) {
            m_result = Result::Failed;
            m_why = QStringLiteral("%1 cannot be written").arg(m_path);
        }
    }
    if (m_result != Result::Done && !part.isEmpty())
        QFile::remove(part);
    // progress and finished are emitted for every result, including failures.
    Q_EMIT progress(m_bodyBytes, m_length);
    Q_EMIT finished();
}

} // namespace tev::freshen
