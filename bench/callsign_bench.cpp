// The callsign hot paths on real data: Debian's country list as the host
// stand-in imports it, and calls from the master call list.
#include "bench/allocations.h"
#include "sidecar/callsign/countrytable.h"
#include "sidecar/callsign/evaluation.h"
#include "sidecar/callsign/worked.h"
#include "tools/hostsim/ctyimport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

struct RealData {
    tev::CountryTable table;
    QStringList calls;
    RealData()
    {
        table = hostsim::countryTableFromCtyDat(hostsim::kDebianCtyDat);
        calls = hostsim::masterCalls(hostsim::kDebianMasterScp);
        // Spots carry portable forms as well.
        for (qsizetype i = 0; i < calls.size(); i += 7)
            calls[i] += i % 2 ? QStringLiteral("/P") : QStringLiteral("/4");
    }
};

const RealData &data()
{
    static const RealData d;
    return d;
}

void EvaluateCallsign(benchmark::State &state)
{
    const RealData &d = data();
    if (d.calls.isEmpty()) {
        state.SkipWithError("hamradio-files is not installed");
        return;
    }
    tev::EvaluationContext context;
    context.latitude = 52;
    context.longitude = -13;
    tev::CallsignInfo info;
    // Warm-up: one sweep, so the answers kept once each are there.
    for (const QString &call : d.calls)
        info = tev::evaluateCallsign(d.table, context, call);
    qsizetype i = 0;
    const std::uint64_t allocationsBefore = bench::allocations();
    for (auto _ : state) {
        info = tev::evaluateCallsign(d.table, context, d.calls[i]);
        benchmark::DoNotOptimize(info.DXCC.size());
        if (++i == d.calls.size())
            i = 0;
    }
    state.counters["allocations_per_call"] =
        double(bench::allocations() - allocationsBefore) / double(std::max<std::int64_t>(1, state.iterations()));
}

// A token of many letters (noise on a line, a hostile spot): its cost must
// grow with its length, not with its square.
void EvaluateLongToken(benchmark::State &state)
{
    const RealData &d = data();
    tev::EvaluationContext context;
    const QString token(qsizetype(state.range(0)), u'K');
    for (auto _ : state) {
        const tev::CallsignInfo info = tev::evaluateCallsign(d.table, context, token);
        benchmark::DoNotOptimize(info.DXCC.size());
    }
}

// Loading the eight country files as the host writes them from Debian's
// cty.dat, with every index: at start-up and in every `--evaluate`.
void CountryTableLoad(benchmark::State &state)
{
    QTemporaryDir dir;
    const tev::CountryTable &real = data().table;
    QString error;
    if (!hostsim::writeCountryFiles(dir.path(), real.entries(), error)) {
        state.SkipWithError("the country files could not be written");
        return;
    }
    std::size_t tableBytes = 0;
    for (auto _ : state) {
        const tev::CountryLoad load = tev::readCountryFiles(dir.path() + u'/');
        benchmark::DoNotOptimize(load.table.count());
        tableBytes = load.table.memoryBytes();
    }
    qint64 fileBytes = 0;
    for (const char *name : tev::kCountryFiles)
        fileBytes += QFileInfo(dir.filePath(QLatin1String(name))).size();
    state.counters["table_kb"] = double(tableBytes) / 1024;
    state.counters["files_kb"] = double(fileBytes) / 1024;
}

void PrefixLookupIndex(benchmark::State &state)
{
    const RealData &d = data();
    qsizetype i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(d.table.findPrefix(QStringView(d.calls[i]).first(std::min<qsizetype>(3, d.calls[i].size()))));
        if (++i == d.calls.size())
            i = 0;
    }
}

void PrefixLookupScan(benchmark::State &state)
{
    const RealData &d = data();
    qsizetype i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(d.table.scanPrefix(QStringView(d.calls[i]).first(std::min<qsizetype>(3, d.calls[i].size()))));
        if (++i == d.calls.size())
            i = 0;
    }
}

// The worked status of a plain call against a log of 5,000 calls.
void WorkedStatus(benchmark::State &state)
{
    const RealData &d = data();
    static QTemporaryDir dir;
    static tev::CallList list;
    static bool ready = false;
    if (!ready) {
        QFile cal(dir.filePath(QStringLiteral("B.cal"))), ban(dir.filePath(QStringLiteral("B.ban")));
        cal.open(QIODevice::WriteOnly);
        ban.open(QIODevice::WriteOnly);
        for (qsizetype i = 0; i < 5000 && i < d.calls.size(); ++i) {
            cal.write(d.calls[i * 3 % d.calls.size()].toLatin1() + "\r\n");
            ban.write("40M 20M\r\n");
        }
        cal.close();
        ban.close();
        list.load(dir.path() + u'/', QStringLiteral("B"));
        ready = true;
    }
    qsizetype i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(list.status(d.calls[i], u"20"));
        if (++i == d.calls.size())
            i = 0;
    }
}

} // namespace

BENCHMARK(EvaluateCallsign);
BENCHMARK(CountryTableLoad);
BENCHMARK(EvaluateLongToken)->Arg(10000)->Arg(30000);
BENCHMARK(PrefixLookupIndex);
BENCHMARK(PrefixLookupScan);
BENCHMARK(WorkedStatus);
