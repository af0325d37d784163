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

#include <cstdint>
#include <deque>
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
inline const QByteArray kClearBuffer("\x0A", 1);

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
// minute and busy and XOFF from the last of their kind; over all its status
// bytes, whether one said busy and whether the last said idle; and whether a
// pot byte came that nobody asked for.
struct ReadBack {
    std::optional<int> speedLpm;
    std::optional<bool> busy, xoff;
    bool sawBusy = false, idleAtEnd = false;
    bool askPot = false;   // ask the pot (07): only its answer counts
};

// The keyer's answers, read against what was asked. A pot byte counts only
// in answer to a pot request and within the pot's range: a stray byte on the
// line looks the same as the keyer's own news of a turned pot, so that news
// is asked about once more before it counts.
class Answers {
public:
    // Every command written to the keyer: 05 sets the pot's base and range, 07 asks the pot.
    void wrote(QByteArrayView command);
    ReadBack read(QByteArrayView bytes);
    int potBase() const { return m_potBase; }

private:
    int m_potBase = 5, m_potRange = 30;
    int m_potAsked = 0;   // pot requests not answered yet
};

// Whether a command goes into the keyer's buffer, behind the text before it
// (text, and the buffered commands 18 to 1F), rather than acting at once.
bool isBuffered(QByteArrayView command);

// What goes into the keyer's buffer waits here while the keyer says its
// buffer is nearly full (XOFF in its status) and leaves in pieces small
// enough for an XOFF to come back before the buffer can overflow: a piece
// goes only once the last one has crossed the line and had time to be
// answered.
class Outbox {
public:
    static constexpr int kPieceBytes = 8;
    static constexpr double kByteMs = 11 * 1000.0 / 1200;   // 1200 baud, 8 data and 2 stop bits
    static constexpr int kAnswerMs = 40;                     // the keyer's status back over the line

    void add(const QByteArray &command);
    // The next piece (whole commands), when one may go at nowMs; else nothing.
    QByteArray next(std::int64_t nowMs);
    // When next() may give a piece (nullopt: nothing waits, or XOFF holds it).
    std::optional<std::int64_t> dueAtMs() const;
    void setXoff(bool xoff) { m_xoff = xoff; }
    bool held() const { return m_xoff && !empty(); }
    bool empty() const { return m_commands.empty(); }
    // The keyer's buffer cleared (or the keyer gone): nothing held, nothing on its way.
    void clear()
    {
        m_commands.clear();
        m_xoff = false;
        m_freeAtMs = 0;
    }

private:
    std::deque<QByteArray> m_commands;
    bool m_xoff = false;
    std::int64_t m_freeAtMs = 0;
};

// Eingabewerte_Pruefen: the texts of the setup window's boxes; each failed
// rule gives its message.
struct SetupTexts {
    QString minPot, maxPot, weighting, ditDah, pttLead, pttTail, farns, kComp, extension, paddleSwitchpoint, sidetone;
};
std::vector<QString> Eingabewerte_Pruefen(const SetupTexts &t);
// The number at the start of a box's trimmed text (0 when none).
int boxNumber(const QString &text);

} // namespace tev::keying::winkey
