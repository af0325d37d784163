// The cluster's hot path: PR_Line_Process on real-looking spot lines with
// full band files (storage, classification, multiplier tests, the list), and
// the window's event loop while a node streams 100 spots a second.
#include "common/folders.h"
#include "common/profile.h"
#include "common/ui/colourlist.h"
#include "sidecar/bandmap/ui/bandmap.h"
#include "sidecar/callsign/countrytable.h"
#include "sidecar/cluster/spotprocessing.h"
#include "sidecar/cluster/ui/clusterwindow.h"
#include "sidecar/core/stationwindows.h"
#include "sidecar/spots/spotfiles.h"
#include "tools/hostsim/ctyimport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <functional>

#include <unistd.h>

namespace {

struct ClusterBench {
    QTemporaryDir dir;
    tev::ProgramFolders folders{dir.path()};
    tev::Profile profile{folders};
    tev::Station station{folders, profile};
    tev::StationWindows ui{station};
    tev::cluster::SpotProcessor processor{station};
    QStringList lines;
    int listed = 0;

    ClusterBench()
    {
        station.countries = hostsim::countryTableFromCtyDat(hostsim::kDebianCtyDat);
        QStringList calls = hostsim::masterCalls(hostsim::kDebianMasterScp);
        if (calls.isEmpty())
            calls << QStringLiteral("K1ABC");
        const QTime now = QDateTime::currentDateTimeUtc().time();
        profile.write(u"LASTSETUP", u"ACTUAL-UTC", now.toString(QStringLiteral("HH:mm")));
        profile.write(u"LASTSETUP", u"LOGFILE", u"B.log");
        profile.write(u"LASTSETUP", u"LASTFREQUENCY", u"14.025");
        profile.write(u"LASTSETUP", u"LASTBAND", u"20");
        profile.write(u"LASTSETUP", u"LASTMODE", u"CW");
        profile.write(u"LASTSETUP", u"FKSECTION", u"C");
        tev::Profile::writePath(dir.filePath(QStringLiteral("contestsetup.ini")), u"C", u"MULTIMETHOD", u"DXCC+ZONE,WPXPROBAND");
        tev::Profile::writePath(dir.filePath(QStringLiteral("contestsetup.ini")), u"C", u"BAND", u"160m,80m,40m,20m,15m,10m");
        QDir(dir.path()).mkpath(QStringLiteral("Temp"));
        QFile cal(dir.filePath(QStringLiteral("Temp/B.cal"))), ban(dir.filePath(QStringLiteral("Temp/B.ban")));
        cal.open(QIODevice::WriteOnly);
        ban.open(QIODevice::WriteOnly);
        for (int i = 0; i < 3000; ++i) {
            cal.write(calls[(i * 7) % calls.size()].toLatin1() + "\r\n");
            ban.write("20M 40M\r\n");
        }
        cal.close();
        ban.close();
        station.settings = tev::Start_Settings(profile);
        station.host.refresh(profile, station.SO2R_Mode);
        // Full band files.
        for (const char *band : {"20", "40"}) {
            std::vector<std::pair<QString, QString>> slots;
            const double base = QLatin1String(band) == u"20" ? 14000 : 7000;
            for (int s = 1; s <= tev::spots::kSlots; ++s)
                slots.emplace_back(QString::number(s), tev::spots::spotLine(u"W3LPL-#", base + s * 0.1, calls[(s * 13) % calls.size()], u"CW",
                                                                            now.hour(), now.minute()));
            profile.writeFileKeys(tev::spots::bandFile(QString::fromLatin1(band)), QString::fromLatin1(band), slots);
        }
        static const char *kSpotters[] = {"DK8NE-#", "W3LPL-#", "JA1XRH-#", "G4ZFE", "OH2BH", "VK2GEL-#", "PY2NY-#"};
        for (int i = 0; i < 5000; ++i) {
            const double kHz = (i % 2 ? 14000 : 7000) + (i * 37 % 700) / 10.0;
            lines << tev::spots::spotLine(QString::fromLatin1(kSpotters[i % 7]), kHz, calls[(i * 101) % calls.size()],
                                          u"CW 24 dB 28 WPM CQ", now.hour(), now.minute());
        }
        processor.listAppend = [this](int, const QString &) { ++listed; };
    }
};

void ClusterLineProcess(benchmark::State &state)
{
    static auto &b = *new ClusterBench;
    qsizetype i = 0;
    for (auto _ : state) {
        tev::Profile::newPass();   // every line in a pass of its own, as from the socket
        b.processor.PR_Line_Process(b.lines[i], -1, tev::cluster::Telnet);
        if (++i == b.lines.size())
            i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

// A busy feed: lines arrive several to a socket read, 20 to a pass here.
void ClusterLineProcessBurst(benchmark::State &state)
{
    static auto &b = *new ClusterBench;
    qsizetype i = 0;
    for (auto _ : state) {
        tev::Profile::newPass();
        for (int n = 0; n < 20; ++n) {
            b.processor.PR_Line_Process(b.lines[i], -1, tev::cluster::Telnet);
            if (++i == b.lines.size())
                i = 0;
        }
    }
    state.SetItemsProcessed(state.iterations() * 20);
}

// A node streaming rate spots a second on loopback, as the station's last
// telnet cluster, connected to when the window opens; the benchmark is
// skipped when it does not start.
bool startNode(QProcess &node, const ClusterBench &b, int rate, benchmark::State &state, const QStringList &more = {})
{
    node.start(QCoreApplication::applicationDirPath() + QStringLiteral("/clustersim"),
               QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--rate"), QString::number(rate)} + more);
    if (!node.waitForReadyRead(5000)) {
        state.SkipWithError("clustersim did not start");
        return false;
    }
    const QString port = QString::fromLatin1(node.readLine()).section(u' ', 1).trimmed();
    b.profile.write(u"PR-TNC", u"LAST-TELNET-CLUSTER", QStringLiteral("B;b;127.0.0.1:%1").arg(port));
    b.profile.write(u"PR-TNC", u"TELNET-AUTOCONNECT", u"1");
    return true;
}

// The longest delay of a 10 ms timer while clustersim streams 100 spots a
// second into a connected cluster window for three seconds.
void ClusterWindowLatency(benchmark::State &state)
{
    static auto &b = *new ClusterBench;
    for (auto _ : state) {
        QProcess node;
        if (!startNode(node, b, 100, state))
            return;
        tev::ClusterWindow window(b.ui);
        QElapsedTimer clock;
        qint64 worst = 0, last = 0;
        QTimer probe;
        probe.setTimerType(Qt::PreciseTimer);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            worst = std::max(worst, now - last - 10);
            last = now;
        });
        clock.start();
        probe.start(10);
        QEventLoop loop;
        QTimer::singleShot(3000, &loop, &QEventLoop::quit);
        loop.exec();
        state.counters["worst_delay_ms"] = double(worst);
        state.counters["lines"] = double(window.list(2)->lines().size());
        node.kill();
        node.waitForFinished();
    }
}

// The CPU a feed costs: this process's own time from /proc over the run
// (TEVLOG_FEED_SECONDS, 60 by default), and its memory.
struct ProcessUse {
    double cpuSeconds = 0;
    long rssKb = 0;
};
ProcessUse processUse()
{
    ProcessUse use;
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray text = stat.readAll();
        // The fields after the command's closing parenthesis: utime is the 12th, stime the 13th.
        const QList<QByteArray> f = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (f.size() > 12)
            use.cpuSeconds = double(f[11].toLongLong() + f[12].toLongLong()) / double(::sysconf(_SC_CLK_TCK));
    }
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (statm.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> f = statm.readAll().split(' ');
        if (f.size() > 1)
            use.rssKb = f[1].toLong() * ::sysconf(_SC_PAGESIZE) / 1024;
    }
    return use;
}

// Runs the event loop for 2 s (connected, logged in, the lists filling),
// then measures this process over the feed's seconds: CPU, lines a second
// (lines() counts them so far), memory growth.
void measureFeed(benchmark::State &state, const std::function<qint64()> &lines)
{
    const int seconds = qEnvironmentVariableIsSet("TEVLOG_FEED_SECONDS") ? qEnvironmentVariableIntValue("TEVLOG_FEED_SECONDS") : 60;
    auto run = [](int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    };
    run(2000);
    const ProcessUse before = processUse();
    const qint64 linesBefore = lines();
    QElapsedTimer clock;
    clock.start();
    run(seconds * 1000);
    const double elapsed = clock.elapsed() / 1000.0;
    const ProcessUse after = processUse();
    state.counters["cpu_percent"] = (after.cpuSeconds - before.cpuSeconds) / elapsed * 100;
    state.counters["spots_per_s"] = double(lines() - linesBefore) / elapsed;
    state.counters["rss_growth_kb"] = double(after.rssKb - before.rssKb);
    state.counters["seconds"] = elapsed;
}

// What the operator runs: the cluster window shown (the offscreen platform
// paints all the same) and band maps 1 and 2 open on 20 and 40 m, while a
// node streams state.range(0) spots a second, one line a packet.
void ClusterFeedCpu(benchmark::State &state)
{
    static auto &b = *new ClusterBench;
    for (auto _ : state) {
        QProcess node;
        if (!startNode(node, b, int(state.range(0)), state))
            return;
        tev::ClusterWindow window(b.ui);
        window.show();
        tev::BandMap map1(1, b.station, b.ui.tuner(), [] {});
        tev::BandMap map2(2, b.station, b.ui.tuner(), [] {});
        map2.chooseBand(QStringLiteral("40"));
        for (tev::BandMap *map : {&map1, &map2}) {
            map->resize(200, 600);
            map->show();
        }
        measureFeed(state, [&] { return qint64(window.list(2)->received()); });
        node.kill();
        node.waitForFinished();
    }
}

// A broken node floods 256 MB without a line end, then sends a spot: the
// longest delay of a 10 ms timer (the supervision's tick) meanwhile, the
// memory it took, and whether the spot after it was listed.
void ClusterFloodTick(benchmark::State &state)
{
    static auto &b = *new ClusterBench;
    for (auto _ : state) {
        QProcess node;
        if (!startNode(node, b, 0, state, {QStringLiteral("--flood"), QString::number(256 * 1024 * 1024)}))
            return;
        const ProcessUse before = processUse();
        tev::ClusterWindow window(b.ui);
        window.show();
        QElapsedTimer clock;
        qint64 worst = 0, last = 0;
        long mostRssKb = before.rssKb;
        bool listed = false;
        QTimer probe;
        probe.setTimerType(Qt::PreciseTimer);
        QEventLoop loop;
        QObject::connect(&probe, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            worst = std::max(worst, now - last - 10);
            last = now;
            mostRssKb = std::max(mostRssKb, processUse().rssKb);
            const QStringList &lines = window.list(2)->lines();
            listed = !lines.isEmpty() && lines.last().contains(u"K2AFTER");
            if (listed || now > 120000)
                loop.quit();
        });
        clock.start();
        probe.start(10);
        loop.exec();
        state.counters["worst_delay_ms"] = double(worst);
        state.counters["rss_growth_kb"] = double(mostRssKb - before.rssKb);
        state.counters["seconds"] = clock.elapsed() / 1000.0;
        state.counters["listed"] = listed ? 1 : 0;
        node.kill();
        node.waitForFinished();
    }
}

// What the same feed costs before any work of ours: a bare socket reading
// the node's lines in a Qt event loop. The floor under ClusterFeedCpu of the
// same rate, in the same run.
void ClusterFeedFloor(benchmark::State &state)
{
    static auto &b = *new ClusterBench;
    for (auto _ : state) {
        QProcess node;
        if (!startNode(node, b, int(state.range(0)), state))
            return;
        const quint16 port = quint16(b.profile.read(u"PR-TNC", u"LAST-TELNET-CLUSTER", u"").section(u':', -1).toUInt());
        QTcpSocket socket;
        qint64 lines = 0;
        QObject::connect(&socket, &QTcpSocket::readyRead, [&] {
            while (socket.canReadLine()) {
                socket.readLine();
                ++lines;
            }
        });
        socket.connectToHost(QHostAddress::LocalHost, port);
        socket.write("N0CALL\r\n");
        measureFeed(state, [&] { return lines; });
        node.kill();
        node.waitForFinished();
    }
}

} // namespace

BENCHMARK(ClusterLineProcess);
BENCHMARK(ClusterLineProcessBurst);
BENCHMARK(ClusterWindowLatency)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ClusterFloodTick)->Iterations(1)->Unit(benchmark::kMillisecond);
// Each rate's floor beside it.
BENCHMARK(ClusterFeedFloor)->Arg(200)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ClusterFeedCpu)->Arg(200)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ClusterFeedFloor)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ClusterFeedCpu)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);
