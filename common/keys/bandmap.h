#pragma once
// bandmap.ini: what the band maps share with each other and with the host.
#include "common/keys/key.h"

namespace tev::keys::bandmap {

inline constexpr NumberKey FOCUS{u"SETUP", u"FOCUS", 1, u"bandmap.ini"};
inline constexpr TextSeries MAP_n_RUNNING{u"SETUP", u"MAP%1-RUNNING", u"0", u"bandmap.ini"};
// The spot the operator clicked last, for the host's entry line.
inline constexpr TextKey SPOT_SPOT{u"SPOT", u"SPOT", u"", u"bandmap.ini"};
inline constexpr TextKey SPOT_CALL{u"SPOT", u"CALL", u"", u"bandmap.ini"};
inline constexpr TextKey SPOT_FREQUENCY{u"SPOT", u"FREQUENCY", u"", u"bandmap.ini"};
// Each band map's own settings, in section SETUP<n>.
inline constexpr TextField WIDTH_KHZ_CW{u"WIDTH-KHZ-CW", u"50", u"bandmap.ini"};
inline constexpr TextField WIDTH_KHZ_SSB{u"WIDTH-KHZ-SSB", u"100", u"bandmap.ini"};
inline constexpr TextField TIMELIMIT{u"TIMELIMIT", u"60", u"bandmap.ini"};
inline constexpr TextField SHOWDUPE{u"SHOWDUPE", u"1", u"bandmap.ini"};
inline constexpr TextField SHOWMULTI{u"SHOWMULTI", u"1", u"bandmap.ini"};
inline constexpr TextField SHOWNORMAL{u"SHOWNORMAL", u"1", u"bandmap.ini"};
inline constexpr TextField CALLTAKEOVERFROMBANDMAP{u"CALLTAKEOVERFROMBANDMAP", u"0", u"bandmap.ini"};
inline constexpr TextField SPOTINFO{u"SPOTINFO", u"1", u"bandmap.ini"};
// Each band map's place, in its SETUP<n>.
inline constexpr PlaceKey BANDMAP{nullptr, u"BANDMAP", u"bandmap.ini"};

} // namespace tev::keys::bandmap
