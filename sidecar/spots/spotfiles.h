#pragma once
// The band-map spot files, the one definition for every writer and reader:
// the 75-column spot line (a "DX de" line), the band files
// Temp\bandmap<band>.ini (350 slots in the section named by the band), the
// own-spot file Temp\bandmap_myself.ini and the multiplier file
// Temp\multiwindow.ini, and the slot rules every writer follows.
#include <QString>
#include <QStringView>

#include <array>
#include <functional>
#include <optional>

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

// Columns first to last of a line, counted from 1; what there is of them.
QStringView columns(QStringView line, int first, int last);

// The fields of a spot line (columns counted from 1).
QString dxCall(QStringView line);          // 27-38, trimmed
QString frequencyText(QStringView line);   // 16-25, trimmed
double frequency(QStringView line);        // its leading number, 0 when none
int minuteOfDay(QStringView line);         // 60 x columns 71-72 + columns 73-74, each read as a leading number
QString comment(QStringView line);         // 40-70, trimmed

// A spot line in the layout of a "DX de" line.
QString spotLine(QStringView spotter, double kHz, QStringView call, QStringView comment, int hour, int minute);

// Age of a spot in minutes, and whether it has to go (a spot from before
// midnight counts back across it; up to 10 minutes ahead of our clock is
// clock skew, not age).
bool expired(int ageMinutes, int timeLimit);

// Writes a spot into its band's file by the slot rules: the slot holding the
// same DX call, else the one holding the same frequency, else the first free
// one, else a random one. Returns the slot used.
int storeSpot(const Profile &profile, QStringView band, const QString &line,
              const std::function<int(int)> &random = {});

// Moves the own spots into the band files; one without a band is dropped.
void SelbstEingegebeneSpotsEinfuegen(const Profile &profile);

} // namespace spots
} // namespace tev
