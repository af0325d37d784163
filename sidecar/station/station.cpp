/*
 * Puts together the station's shared state into the contexts used by callsign evaluation and
 * multiplier checks. It also loads the country table and the worked-call lists from the Temp
 * folder. The host-derived fields are read from station.host, so they reflect the last refresh.
 */
#include "sidecar/station/station.h"

#include "common/folders.h"
#include "common/logfile.h"
#include "common/messagebox.h"
#include "common/profile.h"

namespace tev {

EvaluationContext evaluationContext(const Station &station)
{
    EvaluationContext context;
    context.latitude = station.settings.latitude;
    context.longitude = station.settings.longitude;
    // Only the exact value "KM" selects kilometres; any other unit text counts as not kilometres.
    context.kilometres = station.settings.distanceUnit == u"KM";
    context.multiMethod = station.host.multiMethod;
    context.contestMode = station.host.contestMode;
    return context;
}

CallsignInfo RufzeichenAuswerten(const Station &station, QStringView callsign)
{
    return evaluateCallsign(station.countries, evaluationContext(station), callsign);
}

void Country_Files_Load(Station &station)
{
    CountryLoad load = readCountryFiles(station.folders.TempPath);
    // The loaded table replaces the old one even when a failure was reported; the failure is then
    // shown in a box.
    station.countries = std::move(load.table);
    if (!load.failure.isEmpty()) {
        BoxRequest box;
        box.text = load.failure;
        box.title = load.failureTitle;
        Message_Box(box);
    }
}

void Call_Files_Load(Station &station)
{
    // The log base comes from host.logFile, so the host state must be refreshed before this is
    // called.
    station.workedCalls.load(station.folders.TempPath, LogBase(station.host.logFile));
}

int Call_Worked_Status(const Station &station, QStringView pattern, QStringView band)
{
    return station.workedCalls.status(pattern, band);
}

MultiplierContext multiplierContext(const Station &s)
{
    MultiplierContext c;
    // The context keeps a pointer to the station's profile, so it is valid only while that profile
    // exists.
    c.profile = &s.profile;
    c.tempPath = s.folders.TempPath;
    c.logBase = LogBase(s.host.logFile);
    c.method = s.host.multiMethod;
    c.contestMode = s.host.contestMode;
    c.ownDxcc = s.settings.dxcc;
    c.ownContinent = s.settings.continent;
    c.lastMode = s.host.lastMode;
    c.dxccSum = s.host.dxccSum;
    return c;
}

} // namespace tev
