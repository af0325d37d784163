/*
 * Lays out a band map: the frequency range drawn, the twips per kHz, the scale ticks with labels
 * every 10 kHz, the spot labels pushed apart so they never overlap, and a correction factor per
 * width and unit taken from a fixed table. A second part holds the band list with the centres that
 * can be drawn, and turns frequency texts between the scale, the spots and requests. The low bands
 * take a leading '0'. The mouse wheel widens the range by a quarter or narrows it to three
 * quarters, always from 10 to 500 kHz.
 */
#include "sidecar/bandmap/bandmapgeometry.h"

#include <array>
#include <cmath>

namespace tev::bandmap {

Geometry geometryFor(double centre, int width, int heightTwips)
{
    Geometry g;
    g.centre = centre;
    g.width = width;
    g.height = heightTwips;
    // Twips per kHz, rounded: a height of 3000 and a width of 50 give 60. A width of 0 gives 0,
    // and scaleFrequency then returns an empty text.
    g.unit = width > 0 ? int(std::lround(double(heightTwips) / width)) : 0;
    // The lowest frequency shown: centre 14050 and width 50 give 14025.
    g.lower = centre - width / 2.0;
    return g;
}

// Any width outside 10 to 500 becomes 50: 5 and 600 give 50, while 10 and 500 are kept.
int validWidth(int width) { return width < 10 || width > 500 ? 50 : width; }

namespace {

struct Step {
    int upTo;   // U up to and including; the last row of a column has no bound
    double f;
};
struct Column {
    int widthAbove;   // W over this (the first column: any W up to 20)
    std::vector<Step> steps;
};

// The correction table: by the shown width, U in twips per kHz to a factor.
const std::array<Column, 6> &correctionTable()
{
    static const std::array<Column, 6> kTable{{
        {0, {{29, -2}, {49, -1}, {79, -0.5}, {80, 0.5}, {149, 0}, {249, 0.6}, {349, 0.7}, {INT32_MAX, 0.8}}},
        {20, {{29, -2}, {39, -1.5}, {49, -1}, {69, -0.4}, {79, -0.3}, {89, -0.2}, {99, 0}, {109, 0.1}, {119, 0.2},
              {129, 0.3}, {169, 0.4}, {199, 0.5}, {249, 0.6}, {INT32_MAX, 0.7}}},
        {40, {{29, -2.5}, {39, -1.5}, {49, -1}, {59, -0.6}, {69, -0.5}, {79, -0.3}, {89, -0.2}, {109, 0}, {119, 0.1},
              {129, 0.2}, {149, 0.3}, {169, 0.4}, {199, 0.5}, {INT32_MAX, 0.6}}},
        {60, {{29, -2.5}, {34, -1.8}, {39, -1.5}, {44, -1.3}, {49, -1}, {54, -0.8}, {59, -0.6}, {69, -0.5}, {79, -0.3},
              {89, -0.2}, {109, 0}, {119, 0.1}, {129, 0.2}, {139, 0.3}, {INT32_MAX, 0.4}}},
        {80, {{29, -2.5}, {34, -1.8}, {39, -1.5}, {44, -1.3}, {49, -1}, {54, -0.8}, {64, -0.6}, {69, -0.5}, {79, -0.3},
              {84, -0.25}, {89, -0.18}, {94, -0.05}, {99, 0}, {119, 0.1}, {129, 0.2}, {139, 0.3}, {INT32_MAX, 0.4}}},
        {100, {{20, -3.5}, {24, -3}, {29, -2.5}, {34, -1.8}, {39, -1.5}, {44, -1.3}, {49, -1}, {54, -0.8}, {64, -0.6},
               {69, -0.5}, {79, -0.3}, {84, -0.25}, {89, -0.18}, {94, -0.05}, {104, 0}, {INT32_MAX, 0.1}}},
    }};
    return kTable;
}

} // namespace

int SpotKorrekturBerechnen(int width, int unit)
{
    if (unit < 1)
        return 0;   // the table starts at U = 1
    const auto &table = correctionTable();
    // The column used is the last one whose widthAbove the width exceeds: width 50 takes the 40
    // column, and width 100 takes the 80 column, since 100 is not above 100. Widths up to 20 stay
    // in the first column.
    const Column *column = &table[0];
    for (const Column &c : table)
        if (width > c.widthAbove)
            column = &c;
    // The first step whose bound holds decides. Width 50 with unit 60 fails 59, matches 69 with
    // -0.5, and returns -30.
    for (const Step &s : column->steps)
        if (unit <= s.upTo)
            return int(std::nearbyint(s.f * unit));   // halves to even
    return 0;
}

std::vector<Tick> scaleTicks(const Geometry &g)
{
    std::vector<Tick> ticks;
    // The gap from lower to its rounded whole kHz. Lower 14025.3 gives -0.3, so the first tick
    // falls at unit × 1.3.
    const double shift = std::round(g.lower) - g.lower;
    // Width + 1 ticks, counted by k, so the loop ends whatever fraction lower has.
    for (int k = 1; k <= g.width + 1; ++k) {   // counted, not compared: any centre ends
        const double f = g.lower + k - 1;
        Tick t{int(std::lround(g.unit * (k - shift))), 10, std::nullopt};
        // Subtracting 0.01 makes a half round down. 14030 gives last digit 0, a 30-long tick and
        // the label 14030. 14035 gives 5 and a 20-long tick. 14029.5 gives 9, a plain tick.
        const long long last = std::llround(f - 0.01) % 10;
        if (last == 5)
            t.length = 20;
        if (last == 0) {
            t.length = 30;
            t.label = std::llround(f);
        }
        ticks.push_back(t);
    }
    return ticks;
}

std::vector<double> labelPositions(const std::vector<double> &ys, double h)
{
    std::vector<double> out;
    double previous = 0;
    for (double y : ys) {
        // A label closer than h to the previous one is moved to h below it. With ys 100 and 120
        // and h 30, the labels fall at 100 and 130. The first label is never placed above h.
        const double label = y - h < previous ? previous + h : y;
        out.push_back(label);
        previous = label;
    }
    return out;
}

const std::vector<BandItem> &bandItems()
{
    static const std::vector<BandItem> kItems{
        {"Band160m", "160", 1810, 1840, 1830, "160m BandMap "},     {"Band80m", "80", 3520, 3700, 3580, "80m BandMap "},
        {"Band40m", "40", 7010, 7050, 7030, "40m BandMap "},        {"Band30m", "30", 10110, 10130, 10140, "30m BandMap "},
        {"Band20m", "20", 14010, 14200, 14070, "20m BandMap "},     {"Band17m", "17", 18080, 18120, 18100, "17m BandMap "},
        {"Band15m", "15", 21000, 21200, 21070, "15m BandMap "},     {"Band12m", "12", 24900, 24930, 24910, "12m BandMap "},
        {"Band10m", "10", 28000, 28450, 28070, "10m BandMap "},     {"Band6m", "6", 50000, 51000, 51200, "6m BandMap "},
        {"Band2m", "2", 144000, 144250, 144550, "2m BandMap "},     {"Band70cm", "70", 432000, 434000, 432600, "70cm BandMap "},
    };
    return kItems;
}

// Searched in list order; nullptr for a band that is not in the list.
const BandItem *bandItem(QStringView band)
{
    for (const BandItem &b : bandItems())
        if (band == QLatin1String(b.band))
            return &b;
    return nullptr;
}

bool centreDrawable(double c)
{
    // Bounds are inclusive: 14050 is drawable, 12000 is not.
    static constexpr std::array<std::pair<int, int>, 12> kRanges{{{1700, 2000}, {3400, 4000}, {7000, 8000},
                                                                  {9900, 11000}, {13900, 15000}, {18000, 19000},
                                                                  {20000, 22000}, {24000, 25000}, {27000, 31000},
                                                                  {49000, 53000}, {140000, 150000}, {420000, 480000}}};
    for (const auto &[from, to] : kRanges)
        if (c >= from && c <= to)
            return true;
    return false;
}

bool lowBand(QStringView band) { return band == u"40" || band == u"80" || band == u"160"; }

QString spotFrequencyText(QStringView text, QStringView band)
{
    // On 40, 80 and 160 m the text gains a leading '0': "3525.0" gives "03525.0".
    return lowBand(band) ? u'0' + text.toString() : text.toString();
}

QString scaleFrequency(const Geometry &g, double y)
{
    if (g.unit <= 0)
        return {};
    // The frequency at y, rounded to 0.1 kHz, then less 1. Lower 14025 and unit 60 at y 300 give
    // 14030, so the text is "14029.0".
    const double f = std::round((g.lower + y / g.unit) * 10) / 10 - 1;
    QString text = QString::number(f, 'f', 1);
    return text;
}

QString scaleRequest(const QString &f, QStringView band)
{
    // Low bands are padded on both sides: "3525.0" gives "03525.00".
    return lowBand(band) ? u'0' + f + u'0' : f;
}

QString scaleSetFrequency(const QString &f, QStringView band)
{
    QString digits = lowBand(band) ? u'0' + f : f;
    digits.remove(u'.');
    // The point moves to before the last four digits: "14029.0" gives "140290", which becomes
    // "14.0290".
    return digits.size() > 4 ? digits.chopped(4) + u'.' + digits.right(4) : digits;
}

int wheelWidth(int width, bool widen)
{
    // The width is scaled by 1.25 or 0.75, rounded, then clamped: 50 gives 63 or 38, and 500
    // widened stays 500.
    const int w = int(std::lround(widen ? width * 1.25 : width * 0.75));
    return std::clamp(w, 10, 500);
}

} // namespace tev::bandmap
