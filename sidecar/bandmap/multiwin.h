#pragma once
// The multiplier window's rules, without a window: one pass over the
// multiplier spot file (Temp\multiwindow.ini, section SPOT, keys 1 to 100,
// newest first) that ages spots out, drops stations that have become dupes,
// asks the contest's rule and the needed-multiplier tests, counts per band
// and makes the list lines; and the texts a click on a line hands on.
//
// A stored spot is the cluster's list line: a two-character colour code,
// then the spot line (frequency in columns 18-27, call in 29-40 of the
// stored text) and the host's time "hhmm" in columns 71-74.
#include "sidecar/callsign/multipliers.h"

#include <QString>
#include <QStringView>

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace tev::multiwin {

// The six band rows of the window, top to bottom.
inline constexpr std::array<const char16_t *, 6> kBands{u"10", u"15", u"20", u"40", u"80", u"160"};
// The row of a band, or -1 (12 m and the others have none).
int bandRow(QStringView band);

// The check boxes: per band "needed multipliers" (MU) and "other spots" (Q), and the modes.
struct Boxes {
    std::array<bool, 6> multi{true, true, true, true, true, true};
    std::array<bool, 6> other{true, true, true, true, true, true};
    bool ssb = true, dig = true, cw = true;
};

struct Counts {
    std::array<int, 6> multi{}, other{};
};

// ContestAbhaengig_SpotPruefen: does the spot count under the contest's rule?
// Modes 102, 104 and 144 count only the countries of the contest's DXCCSUM
// list; 103 and 105 all but the one that list starts with; 116 Asia only.
bool ContestAbhaengig_SpotPruefen(int contestMode, QStringView dxccSum, const SpotValues &v);

// What the station makes of a spotted call on a band.
struct Verdict {
    bool counts = true;   // the contest's rule lets it count
    bool needed = false;  // one of the needed-multiplier tests answered true
};
struct Judge {
    // Call_Worked_Status: 3 is a dupe on that band.
    std::function<int(const QString &call, const QString &band)> workedStatus;
    std::function<Verdict(const QString &call, const QString &band)> verdict;
};

struct PassSettings {
    std::optional<int> now;   // minute of the day of ACTUAL-UTC; none: nothing ages
    int timeLimit = 60;       // minutes
    bool logChanged = false;  // the log's ".ban" file changed: look for new dupes
    Boxes boxes;
};

struct Pass {
    std::vector<QString> lines;   // list lines in key order
    Counts counts;
    // Keys to empty, each with the value that was seen in it.
    std::vector<std::pair<QString, QString>> cleared;
};

// Spots_verarbeiten without the window: values[k] is key k + 1.
Pass Spots_verarbeiten(std::span<const QString> values, const PassSettings &settings, const Judge &judge);

// The list line of a spot: colour code ("\9" needed, "\0" other), the
// frequency text right-aligned in 8, a blank, the call.
QString listLine(bool needed, QStringView frequencyText, QStringView call);

// A list line's fields as a click reads them: the call from its 12th
// character on, the frequency text from its 3rd to its 11th.
struct Selection {
    QString call, frequency, band;
};
Selection selectionOf(QStringView listLine);

// The frequency for the host and the second VFO: a "0" in front on 40, 80 and 160 m.
QString spotFrequency(QStringView frequencyText, QStringView band);
// What a left click tunes: the digits of spotFrequency with a point before
// the last four (MHz, "14.0250"); empty for a text of four characters or fewer.
QString tuneText(QStringView frequencyText, QStringView band);

// A spot of the file with this call and frequency text, by the columns the
// list lines come from.
bool sameSpot(QStringView stored, QStringView call, QStringView frequencyText);

} // namespace tev::multiwin
