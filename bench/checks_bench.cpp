// The call check on Debian's master call list and a log of 30,000 calls:
// one search per changed entry, as the operator types.
#include "sidecar/checks/callcheck.h"
#include "tools/hostsim/ctyimport.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

struct CheckData {
    QTemporaryDir dir;
    tev::CallList log;
    tev::checks::MasterList master;
    QStringList entries;   // partial calls as typed: 3 to 6 characters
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
        for (std::size_t i = 0; i < calls.size(); i += 997)
            for (qsizetype n = 3; n <= std::min<qsizetype>(6, calls[i].size()); ++n)
                entries << calls[i].left(n);
    }
};

const CheckData &checkData()
{
    static const CheckData d;
    return d;
}

void runSearch(benchmark::State &state, bool n1)
{
    const CheckData &d = checkData();
    if (d.entries.isEmpty()) {
        state.SkipWithError("hamradio-files is not installed");
        return;
    }
    tev::checks::CallCheckOptions o;
    o.fullSearch = !n1;
    o.n1Search = n1;
    o.band = QStringLiteral("20");
    qsizetype i = 0;
    for (auto _ : state) {
        const auto r = tev::checks::searchCall(d.entries[i], d.log, d.master, o);
        benchmark::DoNotOptimize(r.full.entries().size());
        if (++i == d.entries.size())
            i = 0;
    }
}

void CallCheckPartial(benchmark::State &state) { runSearch(state, false); }
void CallCheckNPlus1(benchmark::State &state) { runSearch(state, true); }

} // namespace

BENCHMARK(CallCheckPartial);
BENCHMARK(CallCheckNPlus1);
