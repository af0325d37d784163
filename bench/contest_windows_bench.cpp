// The contest windows on real data: a multiplier-window pass over a full
// multiplier file (100 spots) with a 30,000-call log after the host logged
// a QSO, and a repaint of the country check window with all ~340 countries
// of Debian's cty.dat.
#include "common/folders.h"
#include "common/profile.h"
#include "common/ui/colourlist.h"
#include "sidecar/bandmap/ui/multiwin.h"
#include "sidecar/checks/ui/checkwindow.h"
#include "sidecar/core/stationwindows.h"
#include "sidecar/spots/spotfiles.h"
#include "tools/hostsim/ctyimport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextEdit>

#include <benchmark/benchmark.h>

namespace {

struct ContestBench {
    QTemporaryDir dir;
    tev::ProgramFolders folders{dir.path()};
    tev::Profile profile{folders};
    tev::Station station{folders, profile};
    tev::StationWindows ui{station};
    std::unique_ptr<tev::MultiWin> multi;
    std::unique_ptr<tev::CheckWindow> countries;
    bool ready = false;

    ContestBench()
    {
        QFile cty(hostsim::kDebianCtyDat);
        std::vector<tev::CountryEntry> entries;
        QString error;
        QStringList calls = hostsim::masterCalls(hostsim::kDebianMasterScp);
        QDir(dir.path()).mkpath(QStringLiteral("Temp"));
        if (!cty.open(QIODevice::ReadOnly) || !hostsim::parseCtyDat(cty.readAll(), entries, error)
            || !hostsim::writeCountryFiles(folders.TempPath, entries, error) || calls.size() < 30000)
            return;
        tev::Country_Files_Load(station);
        const QTime now = QDateTime::currentDateTimeUtc().time();
        profile.write(u"LASTSETUP", u"ACTUAL-UTC", now.toString(QStringLiteral("HH:mm")));
        profile.write(u"LASTSETUP", u"LOGFILE", u"B.log");
        profile.write(u"LASTSETUP", u"LASTBAND", u"20");
        profile.write(u"LASTSETUP", u"FKSECTION", u"C");
        tev::Profile::writePath(dir.filePath(QStringLiteral("contestsetup.ini")), u"C", u"MULTIMETHOD",
                                u"DXCC+CQZONE+CALLARRAY+K,CALLARRAY+JA,");
        tev::Profile::writePath(dir.filePath(QStringLiteral("contestsetup.ini")), u"C", u"BAND", u"160m,80m,40m,20m,15m,10m");
        // The log: 30,000 calls, their countries and zones worked on 20 and 40 m.
        QFile cal(folders.TempPath + QStringLiteral("B.cal")), ban(folders.TempPath + QStringLiteral("B.ban"));
        cal.open(QIODevice::WriteOnly);
        ban.open(QIODevice::WriteOnly);
        for (int i = 0; i < 30000; ++i) {
            cal.write(calls[(i * 7) % calls.size()].toLatin1() + "\r\n");
            ban.write("20M 40M\r\n");
        }
        cal.close();
        ban.close();
        std::vector<std::pair<QString, QString>> dxcc;
        for (std::size_t i = 0; i < entries.size(); i += 3)
            dxcc.emplace_back(entries[i].dxcc, i % 2 ? QStringLiteral("20M") : QStringLiteral("40M"));
        profile.writeFileKeys(u"Temp\\B.dxc", u"DXCC", dxcc);
        std::vector<std::pair<QString, QString>> zones;
        for (int z = 1; z <= 40; z += 2)
            zones.emplace_back(QStringLiteral("%1").arg(z, 2, 10, QLatin1Char('0')), QStringLiteral("20M"));
        profile.writeFileKeys(u"Temp\\B.cqz", u"CQZONE", zones);
        // A full multiplier file: 100 spots on the six bands, stamped now.
        std::vector<std::pair<QString, QString>> spots;
        const double bases[] = {28000, 21000, 14000, 7000, 3500, 1800};
        for (int k = 1; k <= tev::spots::kMultiplierKeys; ++k) {
            const QString line = tev::spots::spotLine(u"W3LPL-#", bases[k % 6] + k * 0.7, calls[(k * 211) % calls.size()],
                                                      u"CW 20 dB", now.hour(), now.minute());
            spots.emplace_back(QString::number(k), (QStringLiteral("\\9") + line).leftJustified(70, u' ', true)
                                                       + now.toString(QStringLiteral("HHmm")) + u'Z');
        }
        profile.writeFileKeys(tev::spots::kMultiplierFile, u"SPOT", spots);
        station.settings = tev::Start_Settings(profile);
        station.host.refresh(profile, station.SO2R_Mode);
        tev::Profile::flush();

        multi = std::make_unique<tev::MultiWin>(ui.station, ui.tuner(), ui.windows);
        multi->resize(multi->width(), 800);
        multi->show();
        for (int i = 0; i < 9; ++i)
            multi->ZweiSek_Timer();
        countries = std::make_unique<tev::CheckWindow>(tev::checks::CheckKind::Dxcc, ui.station);
        countries->resize(400, 600);
        countries->show();
        // Every country shown: worked here, elsewhere and needed.
        for (const char *item : {"mnuNeeded", "mnuOtherBands"})
            countries->switchItem(QLatin1String(item))->trigger();
        ready = true;
    }
};

ContestBench &bench()
{
    static auto *b = new ContestBench;   // its windows outlive no application
    return *b;
}

void MultiWinPass(benchmark::State &state)
{
    ContestBench &b = bench();
    if (!b.ready) {
        state.SkipWithError("hamradio-files is not installed");
        return;
    }
    const QString ban = b.folders.TempPath + QStringLiteral("B.ban");
    const int passes = b.multi->passes();
    int touches = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The host logged a QSO: its ".ban" file is new, every spot is checked for a dupe.
        QFile f(ban);
        f.open(QIODevice::Append);
        f.setFileTime(QDateTime::currentDateTime().addSecs(++touches), QFileDevice::FileModificationTime);
        f.close();
        tev::Profile::newPass();
        state.ResumeTiming();
        b.multi->ZweiSek_Timer();
    }
    if (b.multi->passes() == passes || b.multi->list()->lines().size() < 50)
        state.SkipWithError("the multiplier window did not list the spots");
}

void CheckWindowRepaint(benchmark::State &state)
{
    ContestBench &b = bench();
    if (!b.ready) {
        state.SkipWithError("hamradio-files is not installed");
        return;
    }
    for (auto _ : state) {
        tev::Profile::newPass();
        b.countries->refresh(true);
    }
    state.counters["countries"] = double(b.countries->view()->toPlainText().size() / 5);
    if (b.countries->view()->toPlainText().size() < 300 * 5)
        state.SkipWithError("the countries were not painted");
}

} // namespace

BENCHMARK(MultiWinPass);
BENCHMARK(CheckWindowRepaint);
