#pragma once
// The needed-multiplier tests: is the country, zone, WPX prefix or call area
// of a spotted callsign still a multiplier on this band? They read the
// host's worked-multiplier files afresh on every call (through the profile
// cache, which notices the host's rewrites at the next pass).
#include "sidecar/callsign/evaluation.h"

#include <QString>

namespace tev {

class Profile;

// What the tests take from the station and the contest.
struct MultiplierContext {
    const Profile *profile = nullptr;
    QString tempPath;       // for the plain-text read of the ".wpx" file
    QString logBase;
    QString method;         // the contest's MULTIMETHOD
    int contestMode = 100;
    QString ownDxcc, ownContinent;
    QString lastMode;       // LASTSETUP/LASTMODE
    QString dxccSum;        // the contest's DXCCSUM list
};

// The nine values: the spot's callsign and band, then the evaluation's fields.
struct SpotValues {
    QString Rufzeichen, Band, DXCC, WPX, CQZone, ITUZone, Kontinent, WAE, CallArray;
    static SpotValues of(const QString &callsign, const QString &band, const CallsignInfo &info);
};

bool DXCC_Multi_Needed(const MultiplierContext &context, const SpotValues &v);
bool Zone_Multi_Needed(const MultiplierContext &context, const SpotValues &v);
// With the method exactly "WPX" a missing ".wpx" file throws AppError.
bool WPX_Multi_Needed(const MultiplierContext &context, const SpotValues &v);
bool CallArray_Multi_Needed(const MultiplierContext &context, const SpotValues &v);
bool WAE_Multi_Needed(const MultiplierContext &context, const SpotValues &v);

// All five tests, in the order the cluster lists them.
struct NeededMultipliers {
    bool country = false, zone = false, prefix = false, callArea = false, wae = false;
    bool any() const { return country || zone || prefix || callArea || wae; }
    // One letter per kind still needed: D, Z, W, A, and D for WAE.
    QString letters() const;
};
NeededMultipliers neededMultipliers(const MultiplierContext &context, const SpotValues &v);

} // namespace tev
