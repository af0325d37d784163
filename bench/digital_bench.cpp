// The terminal's AddChar, character by character, as a modem delivers
// received text: the row's time is the p99 of one character (the received
// view growing to its bound and cut back included), with the time of a
// 4,000-character burst beside it.
#include "common/folders.h"
#include "common/profile.h"
#include "sidecar/core/stationwindows.h"
#include "sidecar/digital/ui/tevdigi.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

void AddChar(benchmark::State &state)
{
    QTemporaryDir dir;
    tev::ProgramFolders folders(dir.path());
    tev::Profile profile(folders);
    tev::Station station(folders, profile);
    tev::StationWindows ui(station);
    profile.writeFile(u"tevdigi.ini", u"SETUP", u"SAVERECEIVEDTEXT", u"0");
    tev::Tevdigi terminal(ui);
    terminal.resize(800, 500);
    terminal.show();
    const QString text = QStringLiteral("CQ CQ TEST DE DL1ABC DL1ABC DL1ABC PSE K\r UR 599 001 001 TU \r");
    std::vector<qint64> times;
    double burstMs = 0;
    for (auto _ : state) {
        times.clear();
        QElapsedTimer burst;
        burst.start();
        for (int i = 0; i < 4000; ++i) {
            QElapsedTimer one;
            one.start();
            terminal.AddChar(QString(text[i % text.size()]));
            times.push_back(one.nsecsElapsed());
        }
        burstMs = burst.nsecsElapsed() / 1e6;
        std::sort(times.begin(), times.end());
        state.SetIterationTime(times[times.size() * 99 / 100] / 1e9);
    }
    state.counters["burst_ms"] = burstMs;
    state.counters["max_us"] = times.empty() ? 0 : times.back() / 1e3;
}

} // namespace

BENCHMARK(AddChar)->UseManualTime()->Iterations(3);
