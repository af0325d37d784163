// The call check on Debian's master call list and a log of 30,000 calls:
// one search per changed entry, as the operator types, from the first
// character on.
#include "sidecar/checks/callcheck.h"
#include "tools/hostsim/ctyimport.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <vector>

namespace {

struct CheckData {
    QTemporaryDir dir;
    tev::CallList log;
    tev::checks::MasterList master;
    // Partial calls as typed, by length: [1], [2], [3] and [4] for 4 to 6.
    std::array<QStringList, 5> entries;
    CheckData()
    {
        master.load(hostsim::kDebianMasterScp);
        const auto &calls = master.lines();
        QFile cal(dir.filePath(QStringLiteral("B.cal"))), ban(dir.filePath(QStringLiteral("B.ban")));
        cal.open(QIODevice::WriteOnly);
        ban.open(QIODevice::WriteOnly);
        for (std::size_t i = 0; i < 30000 && !calls.empty(); ++i) {
            cal.write(calls[i * 7 % calls.size()].toLatin1() + "\r\n");
            ban.write("40M 20M\r\n");
        }
        cal.close();
        ban.close();
        log.load(dir.path() + u'/', QStringLiteral("B"));
        // Every 997th call's beginnings, and for one and two characters also
        // their middles and ends (a rare pair like "QX" searches everything).
        for (std::size_t i = 0; i < calls.size(); i += 997) {
            const QString &call = calls[i];
            for (qsizetype n = 1; n <= std::min<qsizetype>(6, call.size()); ++n)
                entries[std::min<qsizetype>(n, 4)] << call.left(n);
            for (qsizetype n = 1; n <= 2 && call.size() > n; ++n)
                entries[n] << call.right(n) << call.mid(1, n);
        }
    }
};

const CheckData &checkData()
{
    static const CheckData d;
    return d;
}

// Each search timed on its own: the operator feels the slow keystroke, so
// the row prints its 99th percentile beside the mean.
void runSearch(benchmark::State &state, int length, bool n1)
{
    const CheckData &d = checkData();
    const QStringList &entries = d.entries[std::size_t(length)];
    if (entries.isEmpty()) {
        state.SkipWithError("hamradio-files is not installed");
        return;
    }
    tev::checks::CallCheckOptions o;
    o.fullSearch = true;
    o.n1Search = n1;
    o.band = QStringLiteral("20");
    std::vector<double> micros;
    qsizetype i = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const auto r = tev::checks::searchCall(entries[i], d.log, d.master, o);
        benchmark::DoNotOptimize(r.full.entries().size());
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        if (++i == entries.size())
            i = 0;
    }
    std::sort(micros.begin(), micros.end());
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    state.counters["max_us"] = micros.back();
    state.counters["entries"] = double(entries.size());
}

void CallCheckPartial1(benchmark::State &state) { runSearch(state, 1, false); }
void CallCheckPartial2(benchmark::State &state) { runSearch(state, 2, false); }
void CallCheckPartial3(benchmark::State &state) { runSearch(state, 3, false); }
void CallCheckPartial4to6(benchmark::State &state) { runSearch(state, 4, false); }
// N+1 switched on beside the full search, as a station that uses it runs.
void CallCheckNPlus1(benchmark::State &state) { runSearch(state, 4, true); }

} // namespace

BENCHMARK(CallCheckPartial1);
BENCHMARK(CallCheckPartial2);
BENCHMARK(CallCheckPartial3);
BENCHMARK(CallCheckPartial4to6);
BENCHMARK(CallCheckNPlus1);

namespace {

// What a change of contest or a reloaded log costs: the master file and the
// log read and indexed for the searches above; and the first N+1 search
// after it, which builds that search's index.
void CallCheckLoad(benchmark::State &state)
{
    const CheckData &d = checkData();
    if (d.entries[1].isEmpty()) {
        state.SkipWithError("hamradio-files is not installed");
        return;
    }
    tev::checks::CallCheckOptions o;
    o.n1Search = true;
    double firstN1Ms = 0;
    for (auto _ : state) {
        tev::checks::MasterList master;
        master.load(hostsim::kDebianMasterScp);
        tev::CallList log;
        log.load(d.dir.path() + u'/', QStringLiteral("B"));
        state.PauseTiming();
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(tev::checks::searchCall(QStringLiteral("K1ABC"), log, master, o).n1.entries().size());
        firstN1Ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        state.ResumeTiming();
    }
    state.counters["first_n1_ms"] = firstN1Ms;
}

} // namespace

BENCHMARK(CallCheckLoad);
