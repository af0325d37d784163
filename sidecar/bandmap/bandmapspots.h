#pragma once
// The band map's spots as a model: which of a band's live spots show in the
// visible range, in frequency order, with their kind (colour) and fresh
// mark, and which call the entry line takes over. The window only places
// and draws what this returns.
#include "sidecar/spots/classify.h"
#include "sidecar/spots/spotfiles.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace tev::bandmap {

// What the map asks about a spot besides its line.
struct SpotJudge {
    std::function<int(const QString &call)> workedStatus;   // CallList's status on this band
    // Whether a multiplier is still needed; asked only for a new or
    // other-band spot while the band counts in the contest.
    std::function<bool(const QString &call, const QString &shown)> neededMultiplier;
};

struct MapView {
    double lower = 0, width = 0, centre = 0;   // kHz
    int now = 0;                               // minute of the day
    bool contestBand = false;                  // the contest counts this band
    bool callTakeover = false;                 // CALLTAKEOVERFROMBANDMAP
    QString ownCall;
    spots::ShowSwitches show;
};

struct MapSpot {
    QString line, shown;   // shown: the call, with "*" when fresh
    double kHz;
    spots::SpotKind kind;
    bool operator==(const MapSpot &) const = default;
};

struct MapSpots {
    std::vector<MapSpot> spots;      // in frequency order
    std::optional<QString> takeover;  // a call to hand to the entry line
};

// A spot within 0.1 kHz of the centre hands its call to the entry line,
// unless it is the own call, the CQ mark or a dupe.
inline constexpr int kTakeoverTenths = 1;

MapSpots spotsOnMap(std::vector<spots::LiveSpot> live, const MapView &view, const SpotJudge &judge);

} // namespace tev::bandmap
