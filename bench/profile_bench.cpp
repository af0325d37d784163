// Profile reads on the hot path: the spot handling reads up to 700 keys per
// spot at 2,000 spots a second. Everything is measured against one stat() of
// the same file in the same run, so the figures hold on any machine.
// Goals: the first read of a file in a pass of the event loop costs at most
// 3 stat() calls; further reads of it in the same pass at most 100 ns.
#include "folders.h"
#include "profile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <sys/stat.h>

namespace {

constexpr int kKeys = 350;

struct BenchStation {
    QTemporaryDir dir;
    tev::ProgramFolders folders{dir.path()};
    tev::Profile profile{folders};
    QByteArray native = QFile::encodeName(dir.filePath(QStringLiteral("Temp/bandmap20.ini")));
    BenchStation()
    {
        QByteArray text = "[SPOTS]\r\n";
        for (int i = 0; i < kKeys; ++i)
            text += "SPOT" + QByteArray::number(i) + "=" + QByteArray::number(14000 + i) + ".0 DL1ABC      1200Z\r\n";
        folders.resolve(u"Temp");
        QDir(dir.path()).mkpath(QStringLiteral("Temp"));
        QFile f(dir.filePath(QStringLiteral("Temp/bandmap20.ini")));
        f.open(QIODevice::WriteOnly);
        f.write(text);
    }
};

BenchStation *g_station = nullptr;
const QString kKeyNames[] = {QStringLiteral("SPOT0"), QStringLiteral("SPOT175"), QStringLiteral("SPOT349")};

void Stat(benchmark::State &state)
{
    struct stat st;
    for (auto _ : state)
        benchmark::DoNotOptimize(::stat(g_station->native.constData(), &st));
}

void statCounter(benchmark::State &state, std::uint64_t before)
{
    state.counters["stat_per_read"] =
        benchmark::Counter(double(tev::Profile::statCalls() - before), benchmark::Counter::kAvgIterations);
}

void FirstReadInPass(benchmark::State &state)
{
    const std::uint64_t before = tev::Profile::statCalls();
    int i = 0;
    for (auto _ : state) {
        tev::Profile::newPass();
        benchmark::DoNotOptimize(g_station->profile.readFile(u"Temp\\bandmap20.ini", u"SPOTS", kKeyNames[i++ % 3], u""));
    }
    statCounter(state, before);
}

void ReadSamePass(benchmark::State &state)
{
    g_station->profile.readFile(u"Temp\\bandmap20.ini", u"SPOTS", u"SPOT0", u"");
    const std::uint64_t before = tev::Profile::statCalls();
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(g_station->profile.readFile(u"Temp\\bandmap20.ini", u"SPOTS", kKeyNames[i++ % 3], u""));
    statCounter(state, before);
}

void ReadMissingKeySamePass(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(g_station->profile.readFile(u"Temp\\bandmap20.ini", u"SPOTS", u"SPOT999", u"dflt"));
}

void WriteOneKey(benchmark::State &state)
{
    int i = 0;
    for (auto _ : state)
        g_station->profile.writeFile(u"Temp\\bandmap20.ini", u"SPOTS", u"SPOT100", QString::number(i++ & 1));
}

// Collects the runs and prints one table, every time as a ratio to stat().
class RatioReporter : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context &) override { return true; }
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred)
                continue;
            Row row{r.GetAdjustedRealTime(), -1};
            if (const auto it = r.counters.find("stat_per_read"); it != r.counters.end())
                row.stats = it->second.value;
            m_rows.emplace_back(r.benchmark_name(), row);
        }
    }
    void Finalize() override
    {
        double statNs = 0;
        for (const auto &[name, row] : m_rows)
            if (name == "Stat")
                statNs = row.ns;
        std::printf("%-26s %12s %14s %14s  %s\n", "benchmark", "ns/op", "ratio to stat", "stat()/read", "goal");
        for (const auto &[name, row] : m_rows) {
            const char *goal = name == "FirstReadInPass" ? "<= 3 stat() calls"
                : name == "ReadSamePass"                 ? "<= 100 ns"
                                                         : "";
            char stats[32] = "";
            if (row.stats >= 0)
                std::snprintf(stats, sizeof stats, "%.2f", row.stats);
            std::printf("%-26s %12.1f %14.2f %14s  %s\n", name.c_str(), row.ns, statNs > 0 ? row.ns / statNs : 0.0,
                        stats, goal);
        }
    }

private:
    struct Row {
        double ns;
        double stats;
    };
    std::vector<std::pair<std::string, Row>> m_rows;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    tev::Profile::followEventLoop(true);   // as in the programs: one check per pass
    BenchStation station;
    g_station = &station;
    benchmark::RegisterBenchmark("Stat", Stat);
    benchmark::RegisterBenchmark("FirstReadInPass", FirstReadInPass);
    benchmark::RegisterBenchmark("ReadSamePass", ReadSamePass);
    benchmark::RegisterBenchmark("ReadMissingKeySamePass", ReadMissingKeySamePass);
    benchmark::RegisterBenchmark("WriteOneKey", WriteOneKey);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return 0;
}
