/*
 * Turns a spot's worked status and CQ mark into one SpotKind, then maps each kind to its band map
 * colour, its cluster colour code and whether the band map shows it, through a table indexed by
 * the kind.
 */
#include "sidecar/spots/classify.h"

#include <array>

namespace tev::spots {

namespace {

struct KindRow {
    SpotKind kind;
    int colour;              // the band map palette
    const char16_t *code;    // the cluster list's colour code
};
// The rows stay in SpotKind's declared order, because row() indexes this table by the enum's
// value.
constexpr std::array<KindRow, 6> kKinds{{
    {SpotKind::NoLog, 0, u""},
    {SpotKind::New, 0, u"\\0"},
    {SpotKind::OtherBand, 2, u"\\2"},
    {SpotKind::Dupe, 12, u"\\C"},
    {SpotKind::Multiplier, 9, u"\\9"},
    {SpotKind::CqRun, 13, u""},
}};

const KindRow &row(SpotKind kind) { return kKinds[std::size_t(kind)]; }

} // namespace

SpotKind classifySpot(int status, bool cqRun, const std::function<bool()> &needed)
{
    if (cqRun)
        return SpotKind::CqRun;
    switch (status) {
    case 1:
    case 2:
        // needed is called only here, for statuses 1 and 2; an empty function means the spot is
        // never a multiplier.
        if (needed && needed())
            return SpotKind::Multiplier;
        return status == 1 ? SpotKind::New : SpotKind::OtherBand;
    case 3:
        return SpotKind::Dupe;
    default:
        return SpotKind::NoLog;
    }
}

int bandMapColour(SpotKind kind) { return row(kind).colour; }

QString clusterColourCode(SpotKind kind) { return QString::fromUtf16(row(kind).code); }

bool shownOnBandMap(SpotKind kind, const ShowSwitches &show)
{
    switch (kind) {
    case SpotKind::NoLog:
    case SpotKind::CqRun:
        return true;
    case SpotKind::New:
    case SpotKind::OtherBand:
        return show.normal;
    case SpotKind::Multiplier:
        return show.multipliers;
    case SpotKind::Dupe:
        return show.dupes;
    }
    return false;
}

// For a spot at minute 600, now 604 gives fresh and now 605 does not.
bool fresh(int spotMinute, int now) { return spotMinute + kFreshMinutes > now; }

} // namespace tev::spots
