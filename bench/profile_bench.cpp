// Profile reads on the hot path: the spot handling reads up to 700 keys per
// spot at 2,000 spots a second. Everything is measured against one stat() of
// the same file in the same run, so the figures hold on any machine.
// Goals: the first read of a file in a pass of the event loop costs at most
// 3 stat() calls; further reads of it in the same pass at most 100 ns.
#include "common/folders.h"
#include "common/profile.h"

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

BenchStation *station()
{
    static auto *s = new BenchStation;   // lives to the end of the process
    return s;
}
#define g_station station()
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
    for (auto _ : state) {
        g_station->profile.writeFile(u"Temp\\bandmap20.ini", u"SPOTS", u"SPOT100", QString::number(i++ & 1));
        tev::Profile::flush();   // the pass ends: the file is replaced
    }
}

} // namespace

BENCHMARK(Stat);
BENCHMARK(FirstReadInPass);
BENCHMARK(ReadSamePass);
BENCHMARK(ReadMissingKeySamePass);
BENCHMARK(WriteOneKey);
