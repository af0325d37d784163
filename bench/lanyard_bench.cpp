// The station network with 12 stations on one shared folder and 100 files
// waiting in the slaves' boxes: a file dropped at station 5 must reach the
// 11 others within two timer periods. The row's time is one period's work
// (every slave's pass, the master's pass); "periods" counts the periods the
// file took, each period being one pass of every station.
#include "lanyard/network.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

namespace {

void LanyardDelivery(benchmark::State &state)
{
    using namespace tev::lanyard;
    int periods = 0;
    double passMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        std::vector<Network> stations;
        const QString master = dir.filePath(QStringLiteral("s1/Network/"));
        for (int n = 1; n <= kStations; ++n) {
            const QString own = dir.filePath(QStringLiteral("s%1/Network/").arg(n));
            for (int box = 1; box <= kStations; ++box)
                QDir().mkpath(own + QString::number(box));
            QFile status(own + QStringLiteral("status%1.net").arg(n));
            status.open(QIODevice::WriteOnly);
            status.write("1000\r\n20\r\n14025\r\nCW\r\n");
            status.close();
            stations.emplace_back(Settings{n, n == 1 ? 1 : 0, own, master});
        }
        for (Network &s : stations)
            s.copyStatusToMaster();
        stations[0].readStatusFiles();
        stations[0].writeOnlineFile();
        for (Network &s : stations)
            s.pass();
        for (int i = 0; i < 100; ++i) {   // waiting in the slaves' boxes
            QFile f(stations[std::size_t(1 + i % 11)].settings().ownBox() + QStringLiteral("Q%1.in").arg(i, 3, 10, QLatin1Char('0')));
            f.open(QIODevice::WriteOnly);
            f.write("a QSO\r\n");
        }
        QFile marker(stations[4].settings().ownBox() + QStringLiteral("ZZZ.in"));
        marker.open(QIODevice::WriteOnly);
        marker.write("the one we watch\r\n");
        marker.close();
        QThread::msleep(40);
        state.ResumeTiming();
        auto arrived = [&] {
            for (int n = 1; n <= kStations; ++n)
                if (n != 5 && !QFile::exists(stations[std::size_t(n - 1)].settings().ownBox() + QStringLiteral("ZZZ.out")))
                    return false;
            return true;
        };
        periods = 0;
        QElapsedTimer t;
        t.start();
        // A period: the slaves pass, the master passes (the order inside a period is the worst one for a
        // slave's file is not fixed; the slaves that fetch come round in the next period).
        while (!arrived() && periods < 10) {
            ++periods;
            for (std::size_t i = 1; i < stations.size(); ++i)
                stations[i].pass();
            stations[0].pass();
        }
        // The master's own box is filled by the master's pass; the others fetch in their next pass.
        passMs = t.nsecsElapsed() / 1e6 / std::max(periods, 1);
        state.PauseTiming();
        QThread::msleep(1);
        state.ResumeTiming();
    }
    state.counters["periods"] = periods;
    state.counters["period_ms"] = passMs;
}

} // namespace

BENCHMARK(LanyardDelivery)->Iterations(1);
