#pragma once
// SETUP: the host's window and station setup.
#include "common/keys/key.h"

namespace tev::keys::setup {

inline constexpr TextKey DISTANCE{u"SETUP", u"DISTANCE", u"KM"};
inline constexpr NumberKey LATITUDE{u"SETUP", u"LATITUDE", 49};
inline constexpr NumberKey LONGITUDE{u"SETUP", u"LONGITUDE", -12};
inline constexpr NumberKey MAIN_HWND{u"SETUP", u"MAIN-HWND", 0};
inline constexpr NumberKey TEVLOGISVISIBLE{u"SETUP", u"TEVLOGISVISIBLE", 1};
// The window switches: the host sets one to 0 to close its window.
inline constexpr NumberKey AVAILABLEMULTION{u"SETUP", u"AVAILABLEMULTION", 0};
inline constexpr NumberKey CALLARRAYCHECKON{u"SETUP", u"CALLARRAYCHECKON", 0};
inline constexpr NumberKey CALLCHECKON{u"SETUP", u"CALLCHECKON", 0};
inline constexpr NumberKey DXCCCHECKON{u"SETUP", u"DXCCCHECKON", 0};
inline constexpr NumberKey MULTILISTCHECKON{u"SETUP", u"MULTILISTCHECKON", 0};
inline constexpr NumberKey NETTALKON{u"SETUP", u"NETTALKON", 0};
inline constexpr NumberKey PRCHECKON{u"SETUP", u"PRCHECKON", 0};
inline constexpr NumberKey STATECHECKON{u"SETUP", u"STATECHECKON", 0};
inline constexpr NumberKey ZONECHECKON{u"SETUP", u"ZONECHECKON", 0};

// Set by the host while it must not be disturbed: the check windows' timers do nothing.
inline constexpr NumberKey STOPTEVLOG{u"SETUP", u"STOPTEVLOG", 0};

// The check windows' display switches.
inline constexpr NumberKey DXCCCHECK_NA{u"SETUP", u"DXCCCHECK-NA", 1};
inline constexpr NumberKey DXCCCHECK_EU{u"SETUP", u"DXCCCHECK-EU", 1};
inline constexpr NumberKey DXCCCHECK_AS{u"SETUP", u"DXCCCHECK-AS", 1};
inline constexpr NumberKey DXCCCHECK_SA{u"SETUP", u"DXCCCHECK-SA", 1};
inline constexpr NumberKey DXCCCHECK_AF{u"SETUP", u"DXCCCHECK-AF", 1};
inline constexpr NumberKey DXCCCHECK_OC{u"SETUP", u"DXCCCHECK-OC", 1};
inline constexpr NumberKey ZONECHECK_WORKED{u"SETUP", u"ZONECHECK-WORKED", 1};
inline constexpr NumberKey ZONECHECK_OTHERBANDS{u"SETUP", u"ZONECHECK-OTHERBANDS", 1};
inline constexpr NumberKey ZONECHECK_NEEDED{u"SETUP", u"ZONECHECK-NEEDED", 1};
inline constexpr NumberKey STATECHECK_WORKED{u"SETUP", u"STATECHECK-WORKED", 1};
inline constexpr NumberKey STATECHECK_OTHERBANDS{u"SETUP", u"STATECHECK-OTHERBANDS", 1};
inline constexpr NumberKey STATECHECK_NEEDED{u"SETUP", u"STATECHECK-NEEDED", 1};
inline constexpr NumberKey MULTICHECK_WORKED{u"SETUP", u"MULTICHECK-WORKED", 1};
inline constexpr NumberKey MULTICHECK_OTHERBANDS{u"SETUP", u"MULTICHECK-OTHERBANDS", 1};
inline constexpr NumberKey MULTICHECK_NEEDED{u"SETUP", u"MULTICHECK-NEEDED", 1};

// The call check.
inline constexpr NumberKey CALLCHECKFULLSEARCH{u"SETUP", u"CALLCHECKFULLSEARCH", 1};
inline constexpr NumberKey CALLCHECKN1SEARCH{u"SETUP", u"CALLCHECKN1SEARCH", 0};
inline constexpr NumberKey MAXSEARCHCALLS{u"SETUP", u"MAXSEARCHCALLS", 75};
// "1": the terminal's serial number (<TX#>) loses up to two leading zeros.
inline constexpr TextKey LEADING_ZEROS{u"SETUP", u"LEADING_ZEROS", u"0"};

} // namespace tev::keys::setup
