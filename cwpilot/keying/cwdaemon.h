#pragma once
// The cwdaemon UDP protocol as other Linux loggers speak it (tlf and others
// key through "cwdaemon" on port 6789): one datagram is one request. A
// datagram that starts with ESC (27) is an escaped request, a letter and
// maybe a value; any other datagram is a message to key. In a message "+"
// and "-" raise and lower the speed by 2 WPM for what follows, "~" adds half
// a dot's space, "*", "<", ">", "!" and "&" are the prosigns AR, SK, BK, SN
// and AS, and "^" ends the message and asks for it back as a reply once it
// has been keyed.
//
//   ESC 0      back to the keyer's own settings   ESC 2 n   speed, 4 to 60 WPM
//   ESC 3 n    sidetone, 0 (off) or 1 to 4000 Hz  ESC 4     abort the message
//   ESC 7 n    weighting, -50 to 50               ESC a 0|1 PTT off or on
//   ESC c n    tune: key down n seconds (0-10)    ESC d n   PTT delay, ms (clipped to 50)
//   ESC h text reply "h" text CR LF after the next message has been keyed
// Others (5 exit, 6 word mode, 8 device, 9 port, b, e, f, g) change nothing
// here: the host chose the port, and no datagram ends the keyer.
#include "cwpilot/keying/morse.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <variant>
#include <vector>

namespace tev::keying::cwdaemon {

inline constexpr int kDefaultPort = 6789;
inline constexpr qsizetype kMaxDatagram = 256;   // longer datagrams are keyed up to here

// One piece of a message: a character, a speed change, a half-dot space, a prosign.
struct Item {
    enum Kind { Character, Faster, Slower, HalfSpace, Prosign } kind;
    QChar character;   // a prosign's character too
    bool operator==(const Item &) const = default;
};

// cwdaemon's prosigns (man cwdaemon): the character in a message, the two
// letters keyed as one (a WinKeyer's merged letters), and their pattern.
struct Prosign {
    char sign;
    char letters[3];
    const char16_t *pattern;
};
inline constexpr Prosign kProsigns[] = {
    {'*', "AR", u".-.-.%"}, {'<', "SK", u"...-.-%"}, {'>', "BK", u"-...-.-%"}, {'!', "SN", u"...-.%"}, {'&', "AS", u".-...%"},
};
const Prosign *prosign(QChar character);

struct Message {
    std::vector<Item> items;
    std::optional<QByteArray> reply;   // "^": the text before it, sent back when keyed
};
struct Reset {};
struct Speed { int wpm; };
struct Tone { int hz; };
struct Abort {};
struct Weight { int weight; };
struct Ptt { bool on; };
struct Tune { int seconds; };
struct PttDelay { int ms; };
struct Reply { QByteArray text; };   // "h" and what follows, without CR LF
struct Ignored {};                   // malformed, out of range or not ours

using Request = std::variant<Ignored, Message, Reset, Speed, Tone, Abort, Weight, Ptt, Tune, PttDelay, Reply>;

Request parse(QByteArrayView datagram);

// The timing of a weighting (-50 to 50): a mark gets weight/100 of a unit
// longer and the space after it as much shorter, so the speed stays.
CwTiming weighted(CwTiming timing, int weight);

} // namespace tev::keying::cwdaemon
