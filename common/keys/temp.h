#pragma once
// TEMP: the running marks, start commands and contest state the host and the programs exchange.
#include "common/keys/key.h"

namespace tev::keys::temp {

inline constexpr NumberKey CONTESTMODE{u"TEMP", u"CONTESTMODE", 100};
inline constexpr NumberKey NUM1{u"TEMP", u"NUM1", 40};   // zones of the contest
inline constexpr TextKey RXCALL{u"TEMP", u"RXCALL", u""};
inline constexpr TextKey SELECTEDMASTERCALL{u"TEMP", u"SELECTEDMASTERCALL", u""};
inline constexpr TextKey SIDECARPRGSTART{u"TEMP", u"SIDECARPRGSTART", u""};
inline constexpr TextKey SIDECARRUN{u"TEMP", u"SIDECARRUN", u""};
inline constexpr TextKey TITLESO2R{u"TEMP", u"TITLESO2R", u""};
// A time the terminal's macros keep from one transmission to the next.
inline constexpr TextKey TXTIME{u"TEMP", u"TXTIME", u""};
inline constexpr TextKey VERSION{u"TEMP", u"VERSION", u"Wrong Version !!!"};
inline constexpr TextKey WINDOWS{u"TEMP", u"WINDOWS", u""};

} // namespace tev::keys::temp
