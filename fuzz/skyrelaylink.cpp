// skyrelay's link and what it keeps, on any bytes:
//  - frames: bytes cut anywhere read back as the bodies framed, in order;
//    a length over the limit breaks the reader, nothing else does;
//  - sealed messages: any body is refused unless sealed with the session's
//    keys; what the other side sealed opens once, in order, and a copy, a
//    changed byte or a reflection back to its sender is refused;
//  - the log synchronisation: a plan never sends the slave its own QSOs,
//    and sends a QSO on its way into the master's log exactly once unless
//    the log holds it;
//  - the stores, from any file: the upload queue holds no blank line and
//    keeps what is appended and what a pop leaves across a restart; the
//    delivered record reads its whole records and keeps a new identity
//    after a torn one.
#include "common/cp1252.h"
#include "fuzz/check.h"
#include "skyrelay/logsync.h"
#include "skyrelay/protocol.h"
#include "skyrelay/secure.h"
#include "skyrelay/stores.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <cstdint>
#include <unordered_set>

namespace s = tev::skyrelay;

namespace {

void frames(const QByteArray &bytes, int piece)
{
    // The input's own bytes as bodies: one a line.
    const QList<QByteArray> bodies = bytes.split('\n');
    QByteArray stream;
    for (const QByteArray &b : bodies)
        stream += s::frame(b);
    s::FrameReader reader;
    QList<QByteArray> out;
    for (qsizetype at = 0; at < stream.size(); at += piece) {
        reader.append(stream.mid(at, piece));
        while (const auto body = reader.next())
            out.append(*body);
    }
    FUZZ_CHECK(!reader.broken() && out == bodies, "%lld bodies back of %lld", static_cast<long long>(out.size()),
               static_cast<long long>(bodies.size()));

    // The bytes themselves as a stream: whatever comes out, nothing beyond the limit.
    s::FrameReader raw;
    raw.append(bytes);
    while (const auto body = raw.next())
        FUZZ_CHECK(body->size() <= s::kMaxFrame, "a body of %lld bytes", static_cast<long long>(body->size()));
}

void sealed(const QByteArray &bytes)
{
    static const QByteArray key(s::kKeyBytes, '\x5a'), masterNonce(s::kNonceBytes, '\x01'), slaveNonce(s::kNonceBytes, '\x02');
    s::Session master(s::Session::Master, key, s::kPortBase + 2, 2, masterNonce, slaveNonce);
    s::Session slave(s::Session::Slave, key, s::kPortBase + 2, 2, masterNonce, slaveNonce);
    FUZZ_CHECK(!slave.open(bytes), "a body nobody sealed opened");
    const QByteArray first = master.seal(bytes);
    FUZZ_CHECK(!master.open(first), "a message reflected to its sender opened");
    QByteArray changed = first;
    if (!changed.isEmpty()) {
        changed[changed.size() / 2] = char(changed[changed.size() / 2] ^ 1);
        FUZZ_CHECK(!slave.open(changed), "a changed message opened");
    }
    const auto opened = slave.open(first);
    FUZZ_CHECK(opened && *opened == bytes, "a sealed message did not open as it was");
    FUZZ_CHECK(!slave.open(first), "a copy opened");
    const auto second = slave.open(master.seal(bytes.left(5)));
    FUZZ_CHECK(second && *second == bytes.left(5), "the next message did not open");
}

void plan(const QByteArray &bytes)
{
    // Lines of the master's log, and after an empty line the QSOs on their way.
    const QStringList parts = tev::cp1252Decode(bytes).split(u'\n');
    const qsizetype gap = parts.indexOf(QString());
    const QList<QString> logged = parts.mid(0, gap < 0 ? parts.size() : gap);
    const QList<QString> onTheirWay = gap < 0 ? QList<QString>{} : parts.mid(gap + 1);
    const int slave = 2 + (bytes.isEmpty() ? 0 : uchar(bytes[0]) % (s::kStations - 1));
    const QList<QString> qsos = s::qsoLines(logged);
    QList<s::SyncItem> items = s::syncPlan(qsos, s::syncKey(qsos, slave), slave);
    const qsizetype fromLog = items.size();
    s::addOnTheirWay(items, qsos, onTheirWay, slave);
    std::unordered_set<std::uint64_t> inLog, added;
    for (const QString &q : qsos)
        inLog.insert(s::qsoIdentity(q));
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (!items[i].qso)
            continue;
        if (i < fromLog) {
            // A log line of another station, as logged, sent with "_" for its blanks.
            FUZZ_CHECK(std::any_of(qsos.begin(), qsos.end(),
                                   [&](const QString &q) {
                                       return QString(q).replace(u' ', u'_') == items[i].text && s::loggingStation(q) != slave;
                                   }),
                       "slave %d is sent its own QSO", slave);
            continue;
        }
        // One on its way is read as it travels.
        QString line = items[i].text;
        line.replace(u'_', u' ');
        FUZZ_CHECK(s::loggingStation(line) != slave, "slave %d is sent its own QSO on its way", slave);
        const std::uint64_t id = s::qsoIdentity(items[i].text);
        FUZZ_CHECK(!inLog.contains(id) && added.insert(id).second, "a QSO on its way sent twice");
    }
}

void stores(const QByteArray &bytes)
{
    static QTemporaryDir dir;
    auto put = [&](const QString &path) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(bytes);
    };
    const QString queuePath = dir.filePath(QStringLiteral("__NETTEMP__.log"));
    put(queuePath);
    s::UploadQueue queue(queuePath);
    FUZZ_CHECK(queue.size() <= bytes.count('\n') + bytes.count('\r') + 1, "%lld queued", static_cast<long long>(queue.size()));
    const QString text = s::oneLine(tev::cp1252Decode(bytes.left(60)));
    if (!text.trimmed().isEmpty() && queue.append(text)) {
        const qsizetype queued = queue.size();
        s::UploadQueue again(queuePath);
        FUZZ_CHECK(again.size() == queued, "%lld of %lld queued after a restart", static_cast<long long>(again.size()),
                   static_cast<long long>(queued));
        FUZZ_CHECK(queue.popFront() && s::UploadQueue(queuePath).size() == queued - 1, "a pop did not last");
    }

    const QString deliveredPath = dir.filePath(QStringLiteral("__NETDELIVERED__.dat"));
    put(deliveredPath);
    s::Delivered delivered(deliveredPath);
    std::unordered_set<std::uint64_t> records;
    for (qsizetype i = 0; i + 8 <= bytes.size(); i += 8)
        records.insert(qFromBigEndian<quint64>(bytes.constData() + i));
    FUZZ_CHECK(delivered.size() == records.size(), "%zu identities from %zu records", delivered.size(), records.size());
    std::uint64_t fresh = 0;
    while (records.contains(fresh))
        ++fresh;
    delivered.add(fresh);
    const s::Delivered back(deliveredPath);
    FUZZ_CHECK(back.contains(fresh) && back.size() == records.size() + 1, "a new identity after %lld bytes was not kept",
               static_cast<long long>(bytes.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    frames(bytes, 1 + data[0] % 32);
    sealed(bytes);
    plan(bytes);
    stores(bytes);
    return 0;
}
