#pragma once
// Station — Responsibilities: what the logic of sidecar shares: the program
// folders and profile, the start settings, the host's state as the last
// supervision tick saw it, the country table, the worked calls and the spot
// store. No window
// type is reachable from here; windows get StationWindows (sidecar/core),
// which holds the window registry and the process flags beside this.
// Collaborations: built by main and passed by reference, so a test can build
// one on a temporary folder.
#include "sidecar/callsign/countrytable.h"
#include "sidecar/callsign/evaluation.h"
#include "sidecar/callsign/multipliers.h"
#include "sidecar/callsign/worked.h"
#include "sidecar/spots/spotstore.h"
#include "sidecar/station/hoststate.h"
#include "sidecar/station/startsettings.h"

namespace tev {

class ProgramFolders;
class Profile;

struct Station {
    Station(const ProgramFolders &folders, const Profile &profile) : folders(folders), profile(profile), spots(profile) {}
    Station(const Station &) = delete;
    Station &operator=(const Station &) = delete;

    const ProgramFolders &folders;
    const Profile &profile;

    StartSettings settings;
    HostState host;

    CountryTable countries;      // loaded once at start-up
    CallList workedCalls;        // the host's .cal/.ban, reloaded when they change
    SpotStore spots;             // the band files and the multiplier file

    bool SO2R_Mode = false;      // the second radio's copy, or NETWORK/SO2R
};

// The evaluation with the station's position and the host's current contest.
EvaluationContext evaluationContext(const Station &station);
// RufzeichenAuswerten: a callsign evaluated for this station.
CallsignInfo RufzeichenAuswerten(const Station &station, QStringView callsign);
// Loads the station's table; a failure is shown in a box.
void Country_Files_Load(Station &station);
void Call_Files_Load(Station &station);
int Call_Worked_Status(const Station &station, QStringView pattern, QStringView band);
MultiplierContext multiplierContext(const Station &station);

} // namespace tev
