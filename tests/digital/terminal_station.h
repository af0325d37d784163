#pragma once
// A station for a terminal in the test process: its folder, the station's
// context and windows, the own callsign, the modem and the F-key section.
#include "common/messagebox.h"
#include "sidecar/core/stationwindows.h"
#include "tests/harness/harness.h"

struct TerminalStation {
    testing_support::TempStation folder{false};
    tev::Station station{folder.folders(), folder.profile()};
    tev::StationWindows ui{station};

    TerminalStation(const QString &call, const QString &modem, const QString &fkSection)
    {
        const tev::Profile &p = profile();
        p.writeFile(u"tevdigi.ini", u"SETUP", u"DIGIMODUL", modem);
        p.write(u"GENERAL", u"CALL", call);
        p.write(u"GENERAL", u"CALLACTIVE", u"1");
        p.write(u"LASTSETUP", u"FKSECTION", fkSection);
    }
    const tev::Profile &profile() const { return folder.profile(); }
    // What sidecar reads at its start and on its supervision tick; call after the test's own settings.
    void readSettings()
    {
        station.settings = tev::Start_Settings(profile());
        station.host.refresh(profile(), station.SO2R_Mode);
        tev::clearRecordedBoxes();
    }
};
