#pragma once
// CW-PTT and WINKEY: the keyer's settings and state.
#include "common/keys/key.h"

namespace tev::keys::cwptt {

inline constexpr NumberKey CW_ACTIV{u"CW-PTT", u"CW-ACTIV", 0};
inline constexpr TextKey PORTNUMBER{u"CW-PTT", u"PORTNUMBER", u"NONE"};
inline constexpr NumberKey WINKEY{u"CW-PTT", u"WINKEY", 0};
inline constexpr NumberKey CWSPEED{u"CW-PTT", u"CWSPEED", 100};
inline constexpr NumberKey DOT{u"CW-PTT", u"DOT", 95};
inline constexpr NumberKey DD{u"CW-PTT", u"DD", 270};
inline constexpr NumberKey PAUSELETTER{u"CW-PTT", u"PAUSELETTER", 150};
inline constexpr NumberKey PAUSESPACE{u"CW-PTT", u"PAUSESPACE", 300};
// "1" while the keyer can key; "0" after every kind of end or when it cannot.
inline constexpr TextKey READY{u"CW-PTT", u"READY", u"0"};
// Ours: how the keyer is scheduled while it keys ("real-time (priority 50)",
// "real-time (RealtimeKit, priority 20)", "normal scheduling").
inline constexpr TextKey TIMING{u"CW-PTT", u"TIMING", u""};

} // namespace tev::keys::cwptt

// Ours: other programs key through the keyer as through cwdaemon (UDP); off unless ENABLED is 1.
namespace tev::keys::cwdaemon {

inline constexpr NumberKey ENABLED{u"CWDAEMON", u"ENABLED", 0};
inline constexpr TextKey ADDRESS{u"CWDAEMON", u"ADDRESS", u"127.0.0.1"};
inline constexpr NumberKey PORT{u"CWDAEMON", u"PORT", 6789};

} // namespace tev::keys::cwdaemon

namespace tev::keys::winkey {

inline constexpr TextKey DETECTED_SPEED_LPM{u"WINKEY", u"DETECTED-SPEED-LPM", u""};
inline constexpr TextKey DETECTED_BUSY{u"WINKEY", u"DETECTED-BUSY", u""};
inline constexpr PlaceKey WINKEY{u"LASTSETUP", u"WINKEY"};

} // namespace tev::keys::winkey
