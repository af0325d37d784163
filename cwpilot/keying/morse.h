#pragma once
// Morse code as the keyer sends it: the pattern of a character, the timing
// factors of the host's CW-PTT keys, and the plan of one character as key
// edges and waits in units. No clock and no port here: the sender
// (cwpilot/lines/cwsender.h) carries the plan out against a clock.
//
// A unit lasts 1250.625 / WPM milliseconds (62.5 ms at 20 WPM): the
// keyer's speed scale, on which the host's CW-PTT timing keys are set.
#include <QString>
#include <QStringView>

#include <vector>

namespace tev::keying {

// "." and "-" ended by "%" (the end of the character), " " for a word space,
// empty for a character without code. The character is upper-cased first.
QString Morse_Pattern(QChar character);

inline constexpr double kUnitMsAtOneWpm = 1250.625;
inline constexpr double kParisUnitMsAtOneWpm = 1200;

// CW_Timing_Load: the host's keys CW-PTT/DOT, DD, PAUSELETTER, PAUSESPACE
// (hundredths of a unit) and CWSPEED (letters per minute).
struct CwTiming {
    double dot = 0.95, dash = 2.70, letter = 1.50, space = 3.00;   // units
    double wpm = 20;
    double weight = 0;   // units added to each mark and taken from the space after it
    double unitAtOneWpm = kUnitMsAtOneWpm;   // ms
    static CwTiming fromKeys(int dot, int dash, int pauseLetter, int pauseSpace, int cwSpeed);
    // Standard timing (PARIS, 50 units of 1200 ms / WPM): a dot 1, a dash 3,
    // 3 between letters and 7 between words, the space after the last mark
    // counted.
    static CwTiming paris(double wpm) { return {1.0, 3.0, 2.0, 4.0, wpm, 0, kParisUnitMsAtOneWpm}; }
    double unitMs() const { return unitAtOneWpm / wpm; }
};

// One step of a character: the key goes down (or up), then the sender waits.
struct Step {
    enum Key { Down, Up, None } key;
    double units;   // the wait after the edge
    bool operator==(const Step &) const = default;
};
// The steps of a pattern: "." down dot, up dot; "-" down dash, up dot
// (each mark longer by the weight and its space as much shorter);
// " " a wait of space; "%" a wait of letter.
std::vector<Step> characterPlan(QStringView pattern, const CwTiming &timing);

// The paddle: which element the contacts ask for, iambic when both are pressed.
enum class Element { None, Dot, Dash };
Element paddleElement(bool dotPressed, bool dashPressed, bool lastWasDash);

} // namespace tev::keying
