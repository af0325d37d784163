#pragma once
// What a spot is to this station, once, for every window that shows spots:
// the band maps draw it in its colour, the cluster lists it behind its colour
// code, the multiplier window will sort by it.
#include <QString>

#include <functional>

namespace tev::spots {

enum class SpotKind {
    NoLog,        // no worked list loaded: nothing is known
    New,          // not worked
    OtherBand,    // worked on another band
    Dupe,         // worked on this band
    Multiplier,   // new or other band, and a multiplier still needed here
    CqRun,        // the own CQ mark "CQ-RUN"
};

// workedStatus is CallList's (0 not loaded, 1 not worked, 2 other band,
// 3 this band). needed is asked only for a new or other-band spot, since
// the multiplier tests read files.
SpotKind classifySpot(int workedStatus, bool cqRun, const std::function<bool()> &needed);

// The palette colour of a band map label: black, green, red, blue, magenta.
int bandMapColour(SpotKind kind);
// The colour code in front of a cluster list line, or empty for none.
QString clusterColourCode(SpotKind kind);

// The band map's switches for what it shows; the own CQ mark and spots of
// an unknown worked status always show.
struct ShowSwitches {
    bool normal = true, multipliers = true, dupes = true;
};
bool shownOnBandMap(SpotKind kind, const ShowSwitches &show);

// A spot at most this many minutes old is marked fresh ("*" after the call).
inline constexpr int kFreshMinutes = 5;
bool fresh(int spotMinuteOfDay, int nowMinuteOfDay);

} // namespace tev::spots
