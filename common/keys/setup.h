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

} // namespace tev::keys::setup
