#pragma once
// The WinKeyer host-mode protocol as the keyer program speaks it: the start
// sequence from the WINKEY settings, the bytes of the host's messages 2040
// to 2046, the speed-pot and status bytes read back, and the setup window's
// input check. Bytes only; the port is the program's.
//
// A command is its command byte and its parameter bytes, written at once:
//   00 nn   admin (02 host open, 03 host close, 01 reset)
//   01 nn   sidetone        02 nn   speed (00: from the pot)   03 nn  weighting
//   04 a b  PTT lead, tail  05 min range FF  speed pot setup   07     read the pot
//   09 nn   pin configuration   0A  clear buffer   0B nn  key immediate
//   0D nn   Farnsworth      0E nn   mode         10 nn  first extension
//   11 nn   key compensation   12 nn  paddle switchpoint   15  read status
//   17 nn   dit/dah ratio   18 nn   PTT on/off
// The keyer answers the pot with 10xxxxxx (speed above the pot's minimum)
// and its status with 110xxxxx (value 4: busy sending).
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <vector>

namespace tev::keying::winkey {

// The WINKEY settings of TEVLOG.INI.
struct Settings {
    int speedControl = 1, minPot = 5, maxPot = 35, weighting = 50, ditDah = 50, pttLead = 0, pttTail = 0, farns = 18,
        kComp = 0, extension = 0, paddleSwitchpoint = 50, sidetone = 8, pin5 = 1, keyerMode = 2, paddleWatchdog = 1,
        paddleSwap = 0, autospace = 1, contestSpacing = 1;
    // The setup window fills missing keys so; the start sequence uses the members' defaults.
    static Settings windowDefaults();
};

inline const QByteArray kHostOpen("\x00\x02", 2);
inline const QByteArray kHostClose("\x00\x03", 2);
inline const QByteArray kReset("\x00\x01", 2);
inline const QByteArray kReadPot("\x07", 1);
inline const QByteArray kReadStatus("\x15", 1);

// The mode byte of command 0E.
quint8 modeByte(const Settings &s);
// The pin-5 byte of command 09 (PTT 05, sidetone 06, key 08); none outside 1 to 3.
std::optional<quint8> pin5Byte(int pin5);
// The speed: 02 00 when the pot sets it, else 02 and CWSPEED / 5 rounded.
QByteArray speedCommand(int speedControl, int cwSpeed);

// After host open: the settings, in the keyer's order (speed, pot, weighting,
// ratio, PTT, Farnsworth, compensation, extension, switchpoint, sidetone, pin 5, mode).
std::vector<QByteArray> settingsCommands(const Settings &s, int cwSpeed);

// The bytes of a host message 2040 to 2045; nothing for a value the message
// does not take. Message 2041 sends printable characters only.
std::vector<QByteArray> messageBytes(quint32 msg, quint64 wParam);

// What a read of the keyer's bytes tells: the pot speed in letters per
// minute (from the last byte) and busy (from the first); and, over all its
// status bytes, whether one said busy and whether the last said idle.
struct ReadBack {
    std::optional<int> speedLpm;
    std::optional<bool> busy;
    bool sawBusy = false, idleAtEnd = false;
};
ReadBack readBack(QByteArrayView bytes, int potBase);

// Eingabewerte_Pruefen: the texts of the setup window's boxes; each failed
// rule gives its message.
struct SetupTexts {
    QString minPot, maxPot, weighting, ditDah, pttLead, pttTail, farns, kComp, extension, paddleSwitchpoint, sidetone;
};
std::vector<QString> Eingabewerte_Pruefen(const SetupTexts &t);
// The number at the start of a box's trimmed text (0 when none).
int boxNumber(const QString &text);

} // namespace tev::keying::winkey
