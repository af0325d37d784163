#pragma once
// A station in a contest for the cluster tests: the small country table (DL,
// DA in Europe; W in North America), the log TEST with W1DUP on 20 m and
// W1OTH on 40 m, the countries K (20 and 40 m) and DL (20 m) worked, the
// contest's bands 160 to 10 m, and the host's clock at 12:40.
#include "common/profile.h"
#include "sidecar/callsign/countrytable.h"
#include "sidecar/spots/spotfiles.h"
#include "sidecar/core/stationwindows.h"
#include "sidecar/station/station.h"
#include "sidecar/trx/link/trxlink.h"
#include "sidecar/trx/ui/trxwindows.h"
#include "tests/harness/harness.h"

#include <QFile>

struct ContestStation {
    testing_support::TempStation folder{false};
    tev::Station station{folder.folders(), folder.profile()};

    explicit ContestStation(const char *method = "DXCC", int contest = 1)
    {
        using tev::Profile;
        testing_support::writeSmallCountryFiles(station.folders.TempPath);
        tev::Country_Files_Load(station);
        const Profile &p = folder.profile();
        p.write(u"GENERAL", u"CALL", u"DL7TEV");
        p.write(u"GENERAL", u"DXCC", u"DL");
        p.write(u"GENERAL", u"CONTINENT", u"EU");
        p.write(u"LASTSETUP", u"LOGFILE", u"TEST.log");
        p.write(u"LASTSETUP", u"FKSECTION", u"C");
        p.write(u"LASTSETUP", u"ACTUAL-UTC", u"12:40");
        p.write(u"TEMP", u"CONTESTMODE", QString::number(contest));
        Profile::writePath(folder.file(QStringLiteral("contestsetup.ini")), u"C", u"MULTIMETHOD", QString::fromLatin1(method));
        Profile::writePath(folder.file(QStringLiteral("contestsetup.ini")), u"C", u"BAND", u"160m,80m,40m,20m,15m,10m");
        write(QStringLiteral("TEST.cal"), "W1DUP\r\nW1OTH\r\n");
        write(QStringLiteral("TEST.ban"), "20M\r\n40M\r\n");
        Profile::writePath(station.folders.TempPath + QStringLiteral("TEST.dxc"), u"DXCC", u"K", u"20M 40M");
        Profile::writePath(station.folders.TempPath + QStringLiteral("TEST.dxc"), u"DXCC", u"DL", u"20M");
        station.settings = tev::Start_Settings(p);
        station.host.refresh(p, station.SO2R_Mode);
    }

    void write(const QString &name, const QByteArray &bytes)
    {
        QFile f(station.folders.TempPath + name);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }
};

// A simulated Kenwood on 14.020 MHz as the station's radio, and the link to
// it started and reading it; empty when the link did not read it.
inline std::unique_ptr<testing_support::ProgramRun> radioOnTheLink(ContestStation &s, tev::StationWindows &ui)
{
    auto radio = testing_support::startSimulatedRadio(s.folder, QStringLiteral("kenwood"), QStringLiteral("KENWOOD"),
                                                      {QStringLiteral("--hertz"), QStringLiteral("14020000")});
    tev::installTransceiverLink(ui);
    ui.trx()->TRX_Initialisierung();
    if (!testing_support::waitUntil([&] { return s.folder.read(QStringLiteral("TRX"), QStringLiteral("TEV_TRXCONTROL_FREQUENCY")) == u"14.0200"; }, 5000))
        return nullptr;
    return radio;
}

// A "DX de" line stamped 12:34.
inline QString dxde(const char *spotter, double kHz, const char *call, const char *comment = "CW 20 dB")
{
    return testing_support::dxDeLine(spotter, kHz, call, comment, 12, 34);
}
