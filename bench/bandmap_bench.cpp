// A band map with a full band file: a redraw after a new spot (the file
// read, the ageing pass, the classification, painting into the window's
// picture) and the change watch's tick when nothing changed.
#include "common/folders.h"
#include "common/profile.h"
#include "sidecar/bandmap/ui/bandmap.h"
#include "sidecar/core/stationwindows.h"
#include "sidecar/spots/spotfiles.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

struct MapBench {
    QTemporaryDir dir;
    tev::ProgramFolders folders{dir.path()};
    tev::Profile profile{folders};
    tev::Station station{folders, profile};
    tev::StationWindows ui{station};
    std::unique_ptr<tev::BandMap> map;
    MapBench()
    {
        const QTime now = QDateTime::currentDateTimeUtc().time();
        profile.write(u"LASTSETUP", u"LASTFREQUENCY", u"14.100");
        profile.write(u"LASTSETUP", u"LASTBAND", u"20");
        profile.write(u"LASTSETUP", u"LASTMODE", u"SSB");
        profile.write(u"LASTSETUP", u"ACTUAL-UTC", now.toString(QStringLiteral("HH:mm")));
        QDir(dir.path()).mkpath(QStringLiteral("Temp"));
        for (int slot = 1; slot <= tev::spots::kSlots; ++slot)
            profile.writeFile(u"Temp\\bandmap20.ini", u"20", QString::number(slot),
                              tev::spots::spotLine(u"W3LPL-#", 14000 + slot * 0.5, QStringLiteral("K%1AB").arg(slot), u"CW",
                                                   now.hour(), now.minute()));
        profile.writeFile(u"bandmap.ini", u"SETUP1", u"WIDTH-KHZ-SSB", u"200");
        map = std::make_unique<tev::BandMap>(1, ui.station, ui.tuner(), [] {});
        map->resize(240, 800);
        map->show();
        tev::Profile::flush();   // the pass that opened it has ended
        map->Timer1_Timer();
    }
};

MapBench &bench()
{
    static auto *b = new MapBench;   // its window outlives no application
    return *b;
}

void BandMapRedraw350(benchmark::State &state)
{
    MapBench &b = bench();
    const QTime now = QDateTime::currentDateTimeUtc().time();
    int n = 0;
    for (auto _ : state) {
        // A spot arrived: one slot holds another call (a map that finds what
        // it drew keeps its picture, and there would be nothing to measure).
        const int slot = 1 + n % tev::spots::kSlots;
        b.profile.writeFile(u"Temp\\bandmap20.ini", u"20", QString::number(slot),
                            tev::spots::spotLine(u"W3LPL-#", 14000 + slot * 0.5, QStringLiteral("K%1N%2").arg(slot).arg(n++ % 10),
                                                 u"CW", now.hour(), now.minute()));
        tev::Profile::newPass();   // the files are checked again, as in a real tick
        b.map->FrequenzUndBalkenAusgeben();
    }
    if (b.map->hits().size() < 300)
        state.SkipWithError("the band file's spots were not drawn");
}

void BandMapIdleTick(benchmark::State &state)
{
    MapBench &b = bench();
    b.map->Timer1_Timer();
    const int redraws = b.map->redraws();
    for (auto _ : state) {
        tev::Profile::newPass();
        b.map->Timer1_Timer();
    }
    if (b.map->redraws() != redraws + 0 && b.map->redraws() - redraws > 2)
        state.SkipWithError("the idle tick redrew");
}

} // namespace

BENCHMARK(BandMapRedraw350);
BENCHMARK(BandMapIdleTick);
