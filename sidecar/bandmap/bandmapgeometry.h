#pragma once
// The band map's drawing rules as pure functions: the scale, the vertical
// correction table, label placement without overlap, the band items' start
// frequencies and the frequency texts of a click. Vertical positions are
// twips from the top; the surface is 300 units wide with the bar at 118.
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace tev::bandmap {

inline constexpr int kSurfaceWidth = 300;
inline constexpr int kBarX = 118;
inline constexpr int kLabelX = 168;

struct Geometry {
    double centre = 14025;   // kHz
    int width = 50;          // W, kHz
    int height = 0;          // drawing height, twips
    int unit = 0;            // U, twips per kHz
    double lower = 0;        // L, kHz
    bool operator==(const Geometry &) const = default;
};
Geometry geometryFor(double centre, int width, int heightTwips);

// A width from the settings: outside 10 to 500 kHz it counts as 50.
int validWidth(int width);

// SpotKorrekturBerechnen: the vertical correction in twips for W and U.
int SpotKorrekturBerechnen(int width, int unit);

struct Tick {
    int y;        // twips
    int length;   // units: 10, 20 at 5 kHz, 30 at 10 kHz
    std::optional<long long> label;   // the kHz written beside the long ticks
};
std::vector<Tick> scaleTicks(const Geometry &g);

// Label tops for spots at the given y (in drawing order): a label that would
// come closer than h to the one before moves down to it plus h.
std::vector<double> labelPositions(const std::vector<double> &ys, double h);

// The start of a band item's range by the current mode.
struct BandItem {
    const char *item, *band;
    int cw, ssb, other;
    const char *caption;
};
const std::vector<BandItem> &bandItems();
const BandItem *bandItem(QStringView band);
// Whether the centre lies in a range the band map draws at all.
bool centreDrawable(double centreKHz);

// The click texts: a spot's frequency text on the low bands gets a "0" in front.
bool lowBand(QStringView band);
QString spotFrequencyText(QStringView frequencyText, QStringView band);
// A click on the scale at y: f = round(L + y/U, one decimal) - 1, with one decimal.
QString scaleFrequency(const Geometry &g, double yTwips);
// What the link is handed for a scale click (the low bands padded as 07025.30).
QString scaleRequest(const QString &f, QStringView band);
// TEV_TRXCONTROL_SETFREQUENCY for a scale click: MHz with four decimals.
QString scaleSetFrequency(const QString &f, QStringView band);

// The wheel: one notch away from the operator widens by a quarter, anything
// else narrows by a quarter; 10 to 500 kHz.
int wheelWidth(int width, bool widen);

} // namespace tev::bandmap
