// skyrelay. Framing and authentication of the link: a QSO message sealed,
// framed, read back in pieces and opened, as fast as they go (goal: 10,000
// messages a second and more). A 30,000-QSO log brought to a new slave by
// real processes (goal: 1.25 x the bound the host's slots and poll set).
// One QSO from a slave's host to the QSOIN keys of every other station
// (goal: 50 ms).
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
#include <QProcess>
#include <QThread>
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

// A slave with an empty log joins a master whose log holds 30,000 QSOs,
// as a station runs it: skyrelay and the host stand-in (skyhost) as
// processes of their own, two per station. The row is the time until the
// slave's host has them all. What sets the pace is the host: 10 QSOIN
// slots taken at its poll (20 ms for skyhost), so the bound is
// 30,000 / 10 x 20 ms = 60 s; the goal is at most 1.25 x that.
struct ProcessStation {
    QTemporaryDir dir;
    std::unique_ptr<QProcess> host, relay;
    qsizetype received = 0;
    QByteArray pending;

    ProcessStation(int n, int qsos)
    {
        tev::ProgramFolders folders(dir.path());
        tev::Profile profile(folders);
        QDir().mkpath(folders.TempPath);
        profile.write(u"NETWORK", u"INETSTATIONNUMBER", QString::number(n));
        profile.write(u"NETWORK", u"IP-MASTER", u"127.0.0.1");
        profile.write(u"GENERAL", u"CALL", QStringLiteral("DL%1TEV").arg(n));
        skyhost::HostSide side(profile, folders, n);
        side.openLog();
        tev::Profile::flush();
        QFile log(side.logPath());
        log.open(QIODevice::Append);
        QByteArray lines;
        for (int i = 0; i < qsos; ++i)
            lines += skyhost::qsoLine(10000 + i % 90000, QStringLiteral("CALL%1").arg(i), i % 2 == 0 ? 1 : 3).toLatin1() + "\r\n";
        log.write(lines);
        host = start(QStringLiteral("skyhost"), {QStringLiteral("--folder"), dir.path(), QStringLiteral("--station"), QString::number(n)});
        host->waitForReadyRead(10000);
    }
    static std::unique_ptr<QProcess> start(const QString &program, const QStringList &args)
    {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationDirPath() + u'/' + program, args);
        p->waitForStarted();
        return p;
    }
    void startRelay(const QString &keyFile, const char *baseOption, int base)
    {
        relay = start(QStringLiteral("skyrelay"), {QStringLiteral("--folder"), dir.path(), QStringLiteral("--key"), keyFile,
                                                    QLatin1String(baseOption), QString::number(base)});
    }
    // The host's "received" reports so far.
    qsizetype countReceived()
    {
        pending += host->readAllStandardOutput();
        const qsizetype cut = pending.lastIndexOf('\n') + 1;
        received += QByteArrayView(pending).first(cut).count("received ");
        pending.remove(0, cut);
        return received;
    }
    ~ProcessStation()
    {
        for (QProcess *p : {relay.get(), host.get()})
            if (p) {
                p->terminate();
                if (!p->waitForFinished(5000))
                    p->kill();
            }
    }
};

void SkyrelayResync30k(benchmark::State &state)
{
    using namespace tev::skyrelay;
    constexpr int kQsos = 30000;
    constexpr double kBoundSeconds = kQsos / double(kSlots) * 0.020;
    double seconds = 0;
    for (auto _ : state) {
        QTemporaryDir keys;
        const QString keyFile = keys.filePath(QStringLiteral("skyrelay.key"));
        writeNetworkKey(keyFile, newNetworkKey());
        const int base = skyhost::freePortBase(3);
        ProcessStation master(1, kQsos), slave(2, 0);
        master.startRelay(keyFile, "--listen-base", base);
        QThread::msleep(300);   // the master listening
        QElapsedTimer clock;
        clock.start();
        slave.startRelay(keyFile, "--connect-base", base);
        // Waiting on the pipe, not spinning: the four processes have the cores.
        while (slave.countReceived() < kQsos && clock.elapsed() < 300000)
            slave.host->waitForReadyRead(200);
        const bool done = slave.received >= kQsos;
        seconds = clock.elapsed() / 1000.0;
        state.SetIterationTime(seconds);
        if (!done)
            state.SkipWithError("the resync did not end");
    }
    state.counters["seconds"] = seconds;
    state.counters["bound_s"] = kBoundSeconds;
    state.counters["of_bound"] = seconds / kBoundSeconds;   // goal: at most 1.25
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
