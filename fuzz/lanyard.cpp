// lanyard's shared files on any bytes: a station's status file (the first
// byte picks the station) and a clock file, split at the first NUL. The
// master counts the station's life down without overflow and never lists
// more than the twelve stations; the online list it writes reads back on a
// slave exactly as the master holds it; a clock written reads back to the
// millisecond, and any clock file reads as a time or as none.
#include "fuzz/check.h"
#include "lanyard/network.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

namespace l = tev::lanyard;

namespace {

const QString &folder()
{
    static QTemporaryDir dir;
    static const QString path = dir.path() + u'/';
    return path;
}

void put(const QString &name, const QByteArray &bytes)
{
    QFile f(folder() + name);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    const qsizetype cut = bytes.indexOf('\0');
    const int station = 1 + data[0] % l::kStations;
    for (int n = 1; n <= l::kStations; ++n)
        QFile::remove(folder() + QStringLiteral("status%1.net").arg(n));
    put(QStringLiteral("status%1.net").arg(station), cut < 0 ? bytes : bytes.left(cut));
    put(QStringLiteral("clock.net"), cut < 0 ? QByteArray() : bytes.mid(cut + 1));

    l::Settings m;
    m.station = 1;
    m.master = 1;
    m.ownNetwork = m.masterNetwork = folder();
    l::Network master(m);
    master.readStatusFiles();
    const l::Online &held = master.online();
    FUZZ_CHECK(held.count() <= 1, "%d stations online from one status file", held.count());
    const std::size_t i = std::size_t(station - 1);
    FUZZ_CHECK(held.counters[i] >= -1'000'000'000 && held.counters[i] <= 1'000'000'000, "life counter %d", held.counters[i]);
    master.writeOnlineFile();

    l::Settings s = m;
    s.station = station == 1 ? 2 : station;
    s.master = 0;
    l::Network slave(s);
    slave.readOnline();
    for (std::size_t n = 0; n < std::size_t(l::kStations); ++n) {
        FUZZ_CHECK(slave.online().online[n] == held.online[n], "station %zu's online flag", n + 1);
        FUZZ_CHECK(slave.online().lines[n] == held.lines[n], "station %zu's line \"%s\" read as \"%s\"", n + 1,
                   qPrintable(held.lines[n]), qPrintable(slave.online().lines[n]));
        FUZZ_CHECK(slave.online().counters[n] == held.counters[n], "station %zu's counter", n + 1);
    }

    (void)l::Network::readClock(folder() + QStringLiteral("clock.net"));
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(qint64(size) * 1'000'003, Qt::UTC);
    master.writeClock(now);
    FUZZ_CHECK(l::Network::readClock(folder() + QStringLiteral("clock.net")) == now, "the clock read back otherwise");
    return 0;
}
