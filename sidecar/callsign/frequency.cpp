/*
 * Maps a frequency in kHz to a band name and to a mode using fixed band-plan tables.
 * Band_From_Frequency returns the first band range that holds the frequency. Mode_From_Frequency
 * tests the SSB, CW and digital ranges of every band in three separate passes, so a later pass
 * overwrites an earlier match.
 */
#include "sidecar/callsign/frequency.h"

#include <array>

namespace tev {
namespace {

struct Range {
    double from, to;
    bool contains(double f) const { return f >= from && f <= to; }
};

struct BandRange {
    Range range;
    const char *band;
};
constexpr std::array<BandRange, 12> kBands{{
    {{1500, 2100}, "160"},     {{3000, 4000}, "80"},      {{7000, 8000}, "40"},   {{10000, 11000}, "30"},
    {{14000, 15000}, "20"},    {{18000, 19000}, "17"},    {{21000, 21500}, "15"}, {{24000, 25000}, "12"},
    {{28000, 30000}, "10"},    {{50000, 54000}, "6"},     {{144000, 149000}, "2"}, {{430000, 470000}, "70"},
}};

// Its start lies above its end, so contains is false for every frequency; this gives the 30 m band
// no SSB range.
constexpr Range kNone{-1, -2};
struct ModeRanges {
    Range ssb, cw, dig;
};
// The rows follow kBands in order, but Mode_From_Frequency checks every row whatever band the
// frequency is in.
constexpr std::array<ModeRanges, 12> kModes{{
    {{1830, 1990}, {1500, 1835}, {1810, 1840}},             // 160
    {{3600, 4000}, {3500, 3600}, {3565, 3600}},             // 80
    {{7030, 7300}, {7000, 7040}, {7030, 7045}},             // 40
    {kNone, {10000, 10150}, {10140, 10150}},                // 30
    {{14100, 14350}, {14000, 14120}, {14065, 14125}},       // 20
    {{18100, 18200}, {18000, 18110}, {18090, 18110}},       // 17
    {{21120, 21450}, {21000, 21120}, {21065, 21120}},       // 15
    {{24900, 25900}, {24800, 24950}, {24890, 24910}},       // 12
    {{28200, 28700}, {28000, 28200}, {28065, 28120}},       // 10
    {{50100, 50300}, {50000, 50110}, {50060, 50110}},       // 6
    {{144150, 144500}, {144000, 144150}, {144500, 144700}}, // 2
    {{432100, 432500}, {432000, 432150}, {432500, 432800}}, // 70
}};

} // namespace

QString Band_From_Frequency(double kHz)
{
    for (const BandRange &b : kBands)
        if (b.range.contains(kHz))
            return QLatin1String(b.band);
    return QStringLiteral("XXX");
}

// Example: 14070 kHz with all three switches at 1 falls in no SSB range, in the 20 m CW range
// 14000–14120 and in the DIG range 14065–14125, so the result is "DIG". A switch counts only when
// it is exactly 1.
QString Mode_From_Frequency(double kHz, int ssb, int dig, int cw)
{
    const char *mode = "XXX";
    for (const ModeRanges &m : kModes)
        if (ssb == 1 && m.ssb.contains(kHz))
            mode = "SSB";
    for (const ModeRanges &m : kModes)
        if (cw == 1 && m.cw.contains(kHz))
            mode = "CW";
    for (const ModeRanges &m : kModes)
        if (dig == 1 && m.dig.contains(kHz))
            mode = "DIG";
    return QLatin1String(mode);
}

} // namespace tev
