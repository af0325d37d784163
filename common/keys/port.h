#pragma once
// A serial port's settings, in the section of its user: TRX (the radio),
// SAMS (the tuner), PR-TNC (the cluster's TNC).
#include "common/keys/key.h"

namespace tev::keys::port {

inline constexpr TextField PORT{u"PORT", u"NONE"};
inline constexpr NumberField BAUD{u"BAUD", 9600};
inline constexpr NumberField DATENBITS{u"DATENBITS", 8};
inline constexpr TextField PARITY{u"PARITY", u"N"};
inline constexpr NumberField STOPBITS{u"STOPBITS", 1};

} // namespace tev::keys::port
