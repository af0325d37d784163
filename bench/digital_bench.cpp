// The terminal's AddChar, character by character, as a modem delivers
// received text: the row's time is the p99 of one character (the received
// view growing to its bound and cut back included), with the time of a
// 4,000-character burst beside it. AddCharRecognising does the same with
// the recognisers at work on Debian's master call list (85,000 calls):
// calls run together with other text cut out and coloured, calls at word
// ends coloured by their worked status, the exchange after each report.
#include "common/folders.h"
#include "common/profile.h"
#include "sidecar/core/stationwindows.h"
#include "sidecar/digital/ui/tevdigi.h"
#include "tools/hostsim/ctyimport.h"

#include <QDir>
#include <QFile>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>

namespace {

void receive(benchmark::State &state, tev::Tevdigi &terminal, const QString &text)
{
    std::vector<qint64> times;
    double burstMs = 0;
    for (auto _ : state) {
        times.clear();
        QElapsedTimer burst;
        burst.start();
        for (int i = 0; i < 4000; ++i) {
            QElapsedTimer one;
            one.start();
            terminal.session().AddChar(QString(text[i % text.size()]));
            times.push_back(one.nsecsElapsed());
        }
        burstMs = burst.nsecsElapsed() / 1e6;
        {
            std::vector<std::pair<qint64,int>> idx;
            for (int i = 0; i < 4000; ++i) idx.push_back({times[i], i});
            std::sort(idx.rbegin(), idx.rend());
            std::map<QString,int> kinds;
            for (int k = 0; k < 60; ++k) {
                const int i = idx[k].second;
                QString ctx = text.mid(std::max(0, (i % int(text.size())) - 8), 9);
                fprintf(stderr, "%6lld us  [%s]\n", idx[k].first / 1000, qPrintable(ctx.replace(u'\r', u'|')));
            }
        }
        std::sort(times.begin(), times.end());
        state.SetIterationTime(times[times.size() * 99 / 100] / 1e9);
    }
    state.counters["burst_ms"] = burstMs;
    state.counters["max_us"] = times.empty() ? 0 : times.back() / 1e3;
}

void AddChar(benchmark::State &state)
{
    QTemporaryDir dir;
    tev::ProgramFolders folders(dir.path());
    tev::Profile profile(folders);
    tev::Station station(folders, profile);
    tev::StationWindows ui(station);
    profile.writeFile(u"tevdigi.ini", u"SETUP", u"SAVERECEIVEDTEXT", u"0");
    profile.writeFile(u"tevdigi.ini", u"SETUP", u"DIGIMODUL", u"4");   // no modem: the text alone
    profile.writeFile(u"tevdigi.ini", u"SETUP", u"MASTERCALLCHECK", u"0");
    tev::Tevdigi terminal(ui);
    terminal.resize(800, 500);
    terminal.show();
    receive(state, terminal, QStringLiteral("CQ CQ TEST DE DL1ABC DL1ABC DL1ABC PSE K\r UR 599 001 001 TU \r"));
}

void AddCharRecognising(benchmark::State &state)
{
    QTemporaryDir dir;
    tev::ProgramFolders folders(dir.path());
    tev::Profile profile(folders);
    QFile::copy(hostsim::kDebianMasterScp, dir.filePath(QStringLiteral("MasterRTTY.dat")));
    const std::optional<QString> calls = tev::digital::MasterCalls::readList(dir.filePath(QStringLiteral("MasterRTTY.dat")));
    if (!calls || !tev::digital::MasterCalls::writeIndex(dir.filePath(QStringLiteral("MasterRTTY.str")), *calls)) {
        state.SkipWithError("no master call list");
        return;
    }
    // A log of 3,000 calls from the list, worked on 20 and 40 metres.
    const QStringList list = calls->split(u' ', Qt::SkipEmptyParts);
    QDir().mkpath(folders.TempPath);
    QFile cal(folders.TempPath + QStringLiteral("BENCH.cal")), ban(folders.TempPath + QStringLiteral("BENCH.ban"));
    cal.open(QIODevice::WriteOnly);
    ban.open(QIODevice::WriteOnly);
    for (int i = 0; i < 3000; ++i) {
        cal.write(list[i * 7].toLatin1() + "\r\n");
        ban.write(i % 2 ? "20M\r\n" : "40M\r\n");
    }
    cal.close();
    ban.close();
    profile.write(u"LASTSETUP", u"LOGFILE", u"BENCH.log");
    profile.write(u"LASTSETUP", u"LASTBAND", u"20");
    profile.write(u"TEMP", u"CONTESTMODE", u"301");
    profile.write(u"TEMP", u"RXCALL", u"K1XX");
    profile.writeFile(u"tevdigi.ini", u"SETUP", u"SAVERECEIVEDTEXT", u"0");
    profile.writeFile(u"tevdigi.ini", u"SETUP", u"DIGIMODUL", u"4");   // no modem: the text alone
    profile.writeFile(u"tevdigi.ini", u"SETUP", u"AUTOREPORTDETECTION", u"1");
    tev::Station station(folders, profile);
    station.host.refresh(profile, station.SO2R_Mode);
    tev::StationWindows ui(station);
    tev::Tevdigi terminal(ui);
    terminal.resize(800, 500);
    terminal.show();
    // Noisy RTTY: calls at word ends and run together, reports and exchanges.
    QString text;
    for (int i = 0; text.size() < 4000; ++i) {
        const QString &a = list[i * 13 % list.size()], &b = list[i * 7 % list.size()];
        text += QStringLiteral("CQ TEST DE %1 %1 K\rTU%2QRZ UR 599 %3 TU\rE5T RYRY ").arg(a, b).arg(i % 1000);
    }
    receive(state, terminal, text);
}

} // namespace

BENCHMARK(AddChar)->UseManualTime()->Iterations(3);
BENCHMARK(AddCharRecognising)->UseManualTime()->Iterations(3);
