#pragma once
// SAMS: the antenna tuner port.
#include "common/keys/key.h"

namespace tev::keys::sams {

inline constexpr const char16_t *SECTION = u"SAMS";   // also holds the port's settings (keys/port.h)

inline constexpr NumberKey SAMS{u"SAMS", u"SAMS", 0};

} // namespace tev::keys::sams
