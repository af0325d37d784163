#pragma once
// skyrelay's messages and the host's hand-over keys, without sockets.
//
// A message is fields each followed by "|": type, sender's station, two data
// fields, mode, frequency, running mode, operator; three short forms
// ("Z|1|", "B|n|", "C|n|ZZZZZ"). The first data field carries a QSO's text,
// which may hold a "|" of its own: it is everything between the station and
// the last five fields, so it arrives whole. The other fields never carry a
// "|" (it becomes "!"). Text is Windows-1252, as the host's.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

namespace tev {
class Profile;
}

namespace tev::skyrelay {

inline constexpr int kStations = 12;
inline constexpr int kPortBase = 14370;   // station n's link: port 14370 + n
inline constexpr int kSlots = 10;         // QSOOUT1..10 and QSOIN1..10
inline constexpr int kFirstPart = 200;    // a QSO text's first key holds 200 characters

inline const QString kUpdateQso = QStringLiteral("UPDATEQSO");
inline const QString kUpdateQsoReady = QStringLiteral("UPDATEQSOREADY");
inline const QString kUpdateFrequency = QStringLiteral("Update");

struct Message {
    char type = 0;
    int station = 0;
    QString data1, data2;
    QString mode, frequency, running, op;
    bool shortForm = false;
    bool stationValid() const { return station >= 1 && station <= kStations; }
};

// What every full message carries about its sender.
struct Sender {
    QString mode, frequency, running, op;
};

QByteArray compose(char type, int station, const QString &data1, const QString &data2, const Sender &s);
QByteArray composeZ();                 // "Z|1|"
QByteArray composeB(int station);      // "B|n|"
QByteArray composeC(int station);      // "C|n|ZZZZZ"
// Nothing for a text that is no message (too few fields, an unknown type).
std::optional<Message> parse(const QByteArray &bytes);

// A station's line in the online list: number in 2, frequency in 8, running
// in 3, operator in 8, right-aligned, blank-separated.
QString statusLine(int station, const QString &frequency, const QString &running, const QString &op);

// The name of a hand-over key: slot k's first part "QSOOUT3", its rest "QSOOUT31".
QString slotKey(const QString &prefix, int k, bool rest);

// The first slot k (1..10) whose QSOOUT keys both hold text, with the QSO's
// text (both parts); nothing when no slot is full. The slot is emptied with
// clearOwnQso once the QSO is safe.
struct OwnQso {
    int slot;
    QString text;
};
std::optional<OwnQso> nextOwnQso(const Profile &profile);
void clearOwnQso(const Profile &profile, int slot);
// The first slot whose QSOIN keys are both empty gets the text's first 200
// characters and the rest; false when all ten are in use.
bool storeForHost(const Profile &profile, const QString &text);
// The QSOs stored for the host that it has not taken yet, slot by slot.
QList<QString> qsosForHost(const Profile &profile);

// A QSO's identity for the acknowledgement that names it and for finding a
// second delivery: a hash of its text with the blanks of a synchronised line
// ("_") read as blanks and the trailing blanks dropped.
std::uint64_t qsoIdentity(const QString &text);
QString identityText(std::uint64_t id);   // 16 hex digits

// A text that must stay one line (a queued QSO): CR, LF and NUL become blanks.
QString oneLine(QString text);

} // namespace tev::skyrelay
