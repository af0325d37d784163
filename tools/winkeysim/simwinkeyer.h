#pragma once
// A WinKeyer (version 2 host mode) as its host-mode command reference
// describes it: commands and their parameter bytes, host open answering the
// version, the settings kept, text sent from a buffer at the set speed (or
// the pot's), the speed pot and status bytes (110 wait keydown busy breakin
// xoff; keydown stays 0 in version 2 mode, where that bit marks a pushbutton
// byte), unsolicited status whenever it changes and a pot byte when the pot
// is turned. The buffer holds what fits (bufferSize); XOFF is set in the
// status while it is more than two thirds full, and what comes into a full
// buffer is lost, as a keyer whose host ignores XOFF loses it. Written from
// the keyer's published protocol, not from any host program.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace winkeysim {

struct KeyerState {
    bool hostOpen = false;
    int speed = 0;            // 02: 0 = from the pot
    int potMin = 5, potRange = 30;
    int potWpm = 20;          // where the knob stands
    int weighting = 50, ditDah = 50, pttLead = 0, pttTail = 0, farns = 0, keyComp = 0, extension = 0,
        switchpoint = 50, sidetone = 5, pinConfig = 0, mode = 0;
    bool ptt = false, keyDown = false;
    QByteArray buffer;        // text waiting to be sent
    int lost = 0;             // characters that came into a full buffer
};

class SimWinKeyer {
public:
    static constexpr quint8 kVersion = 23;   // WK2.3
    explicit SimWinKeyer(int bufferSize = 128) : m_bufferSize(bufferSize) {}

    // Bytes from the host; returns what the keyer answers at once. Every
    // command is reported in lines() ("cmd 02 19 speed 25").
    QByteArray feed(const QByteArray &bytes);
    // Time passes (ms): the buffer drains; returns unsolicited status bytes.
    QByteArray advance(std::int64_t ms);
    // The operator turns the pot: a pot byte when it changed.
    QByteArray turnPot(int wpm);

    const KeyerState &state() const { return m_state; }
    QStringList takeLines();
    quint8 statusByte() const;
    quint8 potByte() const;
    int sendingWpm() const;

private:
    void command(const QByteArray &c, QByteArray &answer);
    void admin(const QByteArray &c, QByteArray &answer);
    void report(const QByteArray &c, const QString &what);
    bool busy() const { return !m_state.buffer.isEmpty() || m_sendingMs > 0; }
    bool xoff() const { return m_state.buffer.size() * 3 > m_bufferSize * 2; }
    // The status byte when it changed since the last one sent.
    QByteArray statusChange();

    KeyerState m_state;
    QByteArray m_pending;     // a command waiting for its parameter bytes
    std::int64_t m_sendingMs = 0;   // left of the character being sent
    int m_bufferSize;
    quint8 m_lastStatus = 0xC0;
    QStringList m_lines;
};

// Parameter bytes a command byte takes (after the command byte); admin
// commands are handled by their sub-command.
int parameterCount(quint8 command);
int adminParameterCount(quint8 sub);
// Units of a character at PARIS timing (its elements, gaps and the letter
// space; a blank is a word space beyond the letter space).
int characterUnits(char c);

} // namespace winkeysim
