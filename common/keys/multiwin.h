#pragma once
// multiwin.ini: the multiplier window's settings, and the spot a click offers the host.
#include "common/keys/key.h"

namespace tev::keys::multiwin {

inline constexpr TextKey TIMELIMIT{u"SETUP", u"TIMELIMIT", u"60", u"multiwin.ini"};
inline constexpr TextKey SPOTINFO{u"SETUP", u"SPOTINFO", u"1", u"multiwin.ini"};
inline constexpr PlaceKey MULTIWIN{u"SETUP", u"MULTIWIN", u"multiwin.ini"};
// The boxes: SHOWMULTI-<band>, SHOWQSO-<band>, CW, SSB, DIG ("1" checked).
inline constexpr TextKey CW{u"SETUP", u"CW", u"1", u"multiwin.ini"};
inline constexpr TextKey SSB{u"SETUP", u"SSB", u"1", u"multiwin.ini"};
inline constexpr TextKey DIG{u"SETUP", u"DIG", u"1", u"multiwin.ini"};
inline constexpr const char16_t *kFile = u"multiwin.ini";
inline constexpr const char16_t *kSetup = u"SETUP";
// The spot a left click offers the host.
inline constexpr TextKey SPOT_CALL{u"SPOT", u"CALL", u"", u"multiwin.ini"};
inline constexpr TextKey SPOT_FREQUENCY{u"SPOT", u"FREQUENCY", u"", u"multiwin.ini"};

} // namespace tev::keys::multiwin
