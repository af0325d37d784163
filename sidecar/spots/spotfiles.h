#pragma once
// The band-map spot files, the one definition for every writer and reader:
// the 75-column spot line (a "DX de" line), the band files
// Temp\bandmap<band>.ini (350 slots in the section named by the band), the
// own-spot file Temp\bandmap_myself.ini and the multiplier file
// Temp\multiwindow.ini, and the slot rules every writer follows.
#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace tev {

class Profile;

namespace spots {

inline constexpr int kSlots = 350;
inline constexpr int kOwnSpotKeys = 5;
inline constexpr int kMultiplierKeys = 100;
inline constexpr std::array<const char *, 12> kBands{"2", "6", "10", "12", "15", "17", "20", "30", "40", "80", "160", "70"};
inline constexpr const char16_t *kOwnSpotFile = u"Temp\\bandmap_myself.ini";
inline constexpr const char16_t *kMultiplierFile = u"Temp\\multiwindow.ini";

// "Temp\bandmap20.ini" for band "20".
QString bandFile(QStringView band);
// The key names "1" to "350" of the band files' slots (and of the own-spot
// and multiplier lists, which use the first of them), made once.
const std::array<QString, kSlots + 1> &slotKeys();

// Columns first to last of a line, counted from 1; what there is of them.
QStringView columns(QStringView line, int first, int last);

// The columns of a spot line, counted from 1, as a "DX de" line has them:
// "DX de DL1ABC:     14025.0  K1ABC        comment                        1200Z"
enum class SpotField { Spotter, Frequency, DxCall, Comment, Hour, Minute };
struct SpotColumn {
    SpotField field;
    int first, last;
};
inline constexpr std::array<SpotColumn, 6> kSpotColumns{{
    {SpotField::Spotter, 7, 16},
    {SpotField::Frequency, 16, 25},
    {SpotField::DxCall, 27, 38},
    {SpotField::Comment, 40, 70},
    {SpotField::Hour, 71, 72},
    {SpotField::Minute, 73, 74},
}};

// A view of one spot line through the column table: nothing is copied
// until a field is asked for as a QString. A line from the cluster's list
// carries its two-character colour code first: SpotLine::listed skips it.
class SpotLine {
public:
    explicit SpotLine(QStringView line) : m_line(line) {}
    static SpotLine listed(QStringView line) { return SpotLine(line.size() >= 2 ? line.sliced(2) : QStringView()); }

    QStringView line() const { return m_line; }
    QStringView field(SpotField f) const;     // trimmed
    QString dxCall() const { return field(SpotField::DxCall).toString(); }
    QString frequencyText() const { return field(SpotField::Frequency).toString(); }
    double frequency() const;                 // its leading number, 0 when none
    QString comment() const { return field(SpotField::Comment).toString(); }
    int minuteOfDay() const;                  // 60 x hour + minute, each read as a leading number

private:
    QStringView m_line;
};

// A "DX de" spot read once from its line in the columns: what each step
// after the reading asks of it. The frequency in whole hertz (the columns
// hold tenths of a kHz); the band of the band files, "XXX" outside every
// band; the spotter upper-cased without its colon.
struct Spot {
    QString line;
    QString spotter, dxCall, frequencyText, comment;
    qint64 hertz = 0;
    QString band;
    int minuteOfDay = 0;

    static Spot read(const QString &line);
    double kHz() const { return double(hertz) / 1000.0; }
};

// The same fields of a line, for callers with a single question.
QString dxCall(QStringView line);
QString frequencyText(QStringView line);
double frequency(QStringView line);
int minuteOfDay(QStringView line);
QString comment(QStringView line);
QString spotter(QStringView line);   // upper-cased, without ":"

// A spot line in the layout of a "DX de" line.
QString spotLine(QStringView spotter, double kHz, QStringView call, QStringView comment, int hour, int minute);

// Age of a spot in minutes, and whether it has to go (a spot from before
// midnight counts back across it; up to 10 minutes ahead of our clock is
// clock skew, not age).
bool expired(int ageMinutes, int timeLimit);

// What the slot rules ask of a band file: the slots of each DX call and of
// each frequency, and the free slots, each in slot order. Built by reading
// the 350 slots, then kept current with our own writes; rebuilt whenever
// the file's contents changed in any other way (the band map's ageing,
// another process).
struct SlotIndex {
    std::uint64_t revision = 0;
    std::array<QString, kSlots + 1> callOf, frequencyOf;
    std::array<bool, kSlots + 1> used{};
    std::map<QString, std::set<int>> calls, frequencies;
    std::set<int> free;

    void clear();
    void take(int slot, QStringView value);
    static void erase(std::map<QString, std::set<int>> &map, const QString &key, int slot);
    static int first(const std::map<QString, std::set<int>> &map, QStringView key);
};

// Writes a spot into its band's file by the slot rules: the slot holding the
// same DX call, else the one holding the same frequency, else the first free
// one, else a random one. Returns the slot used. Without an index of its
// own, the band's index is one kept for the process.
int storeSpot(const Profile &profile, QStringView band, const QString &line, SlotIndex &index,
              const std::function<int(int)> &random = {});
int storeSpot(const Profile &profile, QStringView band, const QString &line,
              const std::function<int(int)> &random = {});

// A spot of a band file.
struct LiveSpot {
    int slot;
    QString line;   // trimmed
};
// The band's live spots in slot order; the ones that expired (older than
// timeLimit minutes at minute nowMinute of the day) are deleted from the file.
std::vector<LiveSpot> liveSpots(const Profile &profile, QStringView band, int nowMinute, int timeLimit);
// Deletes the first slot holding exactly this line; false when none does.
bool removeSpot(const Profile &profile, QStringView band, QStringView line);
// Hands a spot's frequency (withSpot: and its call) to the second radio of
// an SO2R pair through so2r.ini; frequency is the text for the radio.
void handToSecondRadio(const Profile &profile, const QString &frequency, const QString &call, bool withSpot);

} // namespace spots
} // namespace tev
