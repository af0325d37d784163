#pragma once
// The own contest definition (a section of contestsetup.ini per mode) and
// the call comments of the log, without windows.
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <utility>
#include <vector>

namespace tev {

class Profile;

namespace owncontest {

inline const QString kFile = QStringLiteral("contestsetup.ini");
inline const QString kDefaultName = QStringLiteral("My own definded Contest");
// The band boxes in the order BAND lists them.
inline constexpr std::array<const char *, 12> kBands{"70cm", "02m", "6m", "10m", "12m", "15m",
                                                     "17m",  "20m", "30m", "40m", "80m", "160m"};

enum class Exchange { None, Serial, Zone, Other };

struct OwnContest {
    QString name = kDefaultName;       // as shown: without the stored leading "_"
    std::array<bool, 12> bands{};
    Exchange exchange = Exchange::None;
    bool cabrillo = false;
    std::array<QString, 3> points{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
    bool newDxcc = false, newZone = false;
};

// A points text as it is stored: trimmed, or "0" when it reads as no number or as 0.
QString points(const QString &text);

// "OWN-CONTEST-SSB", "-CW", "-DIGI" for the modes 0, 1, 2.
QString section(int mode);
OwnContest read(const Profile &p, const QString &section);
// The section's keys in the order they are written; the name kept on one line.
std::vector<std::pair<QString, QString>> keys(const OwnContest &c);
// Save: the whole section in one locked write of the file.
void save(const Profile &p, const QString &section, const OwnContest &c);

} // namespace owncontest

// A comment line of the Call Comments list for a log line, or empty when
// the line carries no comment.
QString callCommentLine(QStringView logLine);

} // namespace tev
