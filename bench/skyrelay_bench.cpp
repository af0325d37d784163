// skyrelay. Framing and authentication of the link: a QSO message sealed,
// framed, read back in pieces and opened, as fast as they go (goal: 10,000
// messages a second and more). A 30,000-QSO log brought to a new slave
// (goal: 30 s). One QSO from a slave's host to the QSOIN keys of every
// other station (goal: 50 ms).
#include "bench/spin.h"
#include "common/folders.h"
#include "common/profile.h"
#include "skyrelay/relay.h"
#include "skyrelay/secure.h"
#include "tools/skyhost/hostside.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include <benchmark/benchmark.h>

namespace {

void SkyrelayFraming(benchmark::State &state)
{
    using namespace tev::skyrelay;
    const QByteArray key = newNetworkKey(), mn = newNonce(), sn = newNonce();
    Session slave(Session::Slave, key, 14373, 3, mn, sn), master(Session::Master, key, 14373, 3, mn, sn);
    const QByteArray qso = "QSO|3|" + QByteArray(200, 'q') + "|" + QByteArray(92, 'r') + "|CW|14025.50|RUN|DL7TEV|";
    FrameReader reader;
    std::int64_t opened = 0;
    for (auto _ : state) {
        reader.append(frame(slave.seal(qso)));
        while (auto body = reader.next())
            opened += master.open(*body).has_value();
    }
    state.counters["messages_per_s"] = benchmark::Counter(double(opened), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(SkyrelayFraming);

// The whole relay on loopback, in this process: stations with their own
// folders, the host stand-in's side taking what arrives.
namespace {

struct BenchStation {
    QTemporaryDir dir;
    tev::ProgramFolders folders{dir.path()};
    tev::Profile profile{folders};
    skyhost::HostSide host{profile, folders, 1};
    std::unique_ptr<tev::skyrelay::Skyrelay> relay;
    BenchStation(int n, int base, const QByteArray &key) : host(profile, folders, n)
    {
        QDir().mkpath(folders.TempPath);
        profile.write(u"SETUP", u"MAIN-HWND", QString::number(QCoreApplication::applicationPid()));
        host.openLog();
        tev::Profile::flush();
        tev::skyrelay::RelaySettings s;
        s.station = n;
        s.masterAddress = QStringLiteral("127.0.0.1");
        s.listenBase = s.connectBase = base;
        s.networkKey = key;
        relay = std::make_unique<tev::skyrelay::Skyrelay>(folders, profile, s);
    }
    bool online() const { return relay->stationOnline(relay->settings().station); }
};

// A slave with an empty log joins a master whose log holds 30,000 QSOs;
// the row is the time until the slave's host has them all.
void SkyrelayResync30k(benchmark::State &state)
{
    using namespace tev::skyrelay;
    constexpr int kQsos = 30000;
    double seconds = 0;
    for (auto _ : state) {
        const QByteArray key = newNetworkKey();
        const int base = skyhost::freePortBase(3);
        BenchStation master(1, base, key), slave(2, base, key);
        {
            QFile log(master.host.logPath());
            log.open(QIODevice::Append);
            QByteArray lines;
            for (int i = 0; i < kQsos; ++i)
                lines += skyhost::qsoLine(10000 + i % 90000, QStringLiteral("CALL%1").arg(i), i % 2 == 0 ? 1 : 3).toLatin1() + "\r\n";
            log.write(lines);
        }
        master.relay->start();
        QElapsedTimer clock;
        clock.start();
        slave.relay->start();
        const bool done = spin([&] {
            slave.host.pump();
            return slave.host.received().size() >= kQsos;
        }, 120000);
        seconds = clock.elapsed() / 1000.0;
        state.SetIterationTime(seconds);
        if (!done)
            state.SkipWithError("the resync did not end");
    }
    state.counters["seconds"] = seconds;
    tev::Profile::flush();   // before the folders go
}

// One QSO logged at slave 2 until it waits in QSOIN at the master and at slave 3.
void SkyrelayQsoLatency(benchmark::State &state)
{
    using namespace tev::skyrelay;
    const QByteArray key = newNetworkKey();
    const int base = skyhost::freePortBase(3);
    BenchStation master(1, base, key), s2(2, base, key), s3(3, base, key);
    master.relay->start();
    s2.relay->start();
    s3.relay->start();
    if (!spin([&] { return s2.online() && s3.online(); }, 10000)) {
        state.SkipWithError("no network");
        return;
    }
    int n = 0;
    double worstMs = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        s2.host.logQso(QStringLiteral("LAT%1").arg(++n));
        tev::Profile::flush();
        const bool arrived = spin([&] {
            master.host.pump();
            s3.host.pump();
            return master.host.received().size() >= n && s3.host.received().size() >= n;
        }, 5000);
        worstMs = std::max(worstMs, clock.nsecsElapsed() / 1e6);
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        if (!arrived) {
            state.SkipWithError("a QSO did not arrive");
            break;
        }
    }
    state.counters["worst_ms"] = worstMs;
    tev::Profile::flush();
}

} // namespace

BENCHMARK(SkyrelayResync30k)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(SkyrelayQsoLatency)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);
