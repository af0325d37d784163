#pragma once
// HttpDownload — Responsibilities: one file over HTTP/1.0 on its own TCP
// connection, as the updater's server speaks it: the request of the old
// updater (but asking for no compressed encoding), and a strict reading of
// the answer: status 200 only, headers within 16 KiB and compared without
// regard to case, a Content-Length that the body must match exactly, no
// content coding. The body goes to "<path>.part" and is renamed to the path
// only when whole; a failed transfer leaves no file. No bytes for the stall
// limit, a transfer slower on average than kMinimumRate, or a socket error,
// end the transfer at once. The body's SHA-256 is taken as it arrives.
// Collaborations: QTcpSocket, Sha256.
#include "freshen/verify.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QTimer>

#include <memory>

class QTcpSocket;

namespace tev::freshen {

inline constexpr qsizetype kMaxHeader = 16 * 1024;

// "http://host[:port]/path" as host, port and path; false for any other form.
bool splitAddress(const QString &address, QString &host, quint16 &port, QString &path);
// The request the updater sends.
QByteArray httpRequest(const QString &path, const QString &hostHeader);

class HttpDownload final : public QObject {
    Q_OBJECT
public:
    enum class Result { Running, Done, Failed, Stalled };

    explicit HttpDownload(QObject *parent = nullptr);
    ~HttpDownload() override;
    void setStallLimit(int ms) { m_stallMs = ms; }
    // The most bytes an answer may announce (-1: any); more is refused
    // before the body is read.
    void setLargest(qint64 bytes) { m_largest = bytes; }
    // Bytes a second a transfer must average: it ends (as stalled) when it
    // takes longer than the stall limit plus its length at this rate, so a
    // server that sends a byte now and then cannot keep it going for ever.
    static constexpr qint64 kMinimumRate = 1024;
    void start(const QString &address, const QString &localPath);
    // Runs the event loop until the transfer ends.
    Result run(const QString &address, const QString &localPath);
    Result result() const { return m_result; }
    QString why() const { return m_why; }
    qint64 received() const { return m_bodyBytes; }
    qint64 announced() const { return m_length; }
    // The whole body's SHA-256, once the transfer is Done.
    QByteArray sha256() const { return m_sha256; }

Q_SIGNALS:
    void progress(qint64 bytes, qint64 announced);
    void finished();

private:
    void readAnswer();
    bool readHeader();
    void closed();
    void end(Result result, const QString &why);

    QTcpSocket *m_socket = nullptr;
    QFile m_file;
    std::unique_ptr<Sha256> m_hash;
    QByteArray m_sha256;
    QString m_path;
    QByteArray m_header;
    bool m_headerPending = true;
    qint64 m_length = -1, m_bodyBytes = 0, m_lastCount = 0;
    Result m_result = Result::Running;
    QString m_why;
    QTimer m_watch;
    QElapsedTimer m_sinceProgress, m_sinceStart;
    int m_stallMs = 28000;
    qint64 m_largest = -1;
};

} // namespace tev::freshen
