#pragma once
// tevdigi.ini, section SETUP: the digital terminal.
#include "common/keys/key.h"

namespace tev::keys::tevdigi {

inline constexpr TextKey ON{u"SETUP", u"ON", u"", u"tevdigi.ini"};

} // namespace tev::keys::tevdigi
