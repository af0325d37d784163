#pragma once
// contestsetup.ini: the contests' rules, in the current contest's section
// (LASTSETUP/FKSECTION).
#include "common/keys/key.h"

namespace tev::keys::contestsetup {

inline constexpr TextField MULTIMETHOD{u"MULTIMETHOD", u"", u"contestsetup.ini"};
inline constexpr TextField EX{u"EX", u"", u"contestsetup.ini"};
inline constexpr TextField BAND{u"BAND", u"", u"contestsetup.ini"};
inline constexpr TextField DXCCSUM{u"DXCCSUM", u"", u"contestsetup.ini"};

} // namespace tev::keys::contestsetup
