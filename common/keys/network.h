#pragma once
// NETWORK: the station network and SO2R.
#include "common/keys/key.h"

namespace tev::keys::network {

inline constexpr NumberKey ENABLED{u"NETWORK", u"ENABLED", 0};
inline constexpr TextKey MASTER_PATH{u"NETWORK", u"MASTER-PATH", u""};   // missing: the program folder
inline constexpr NumberKey MASTER{u"NETWORK", u"MASTER", 1};
inline constexpr NumberKey SO2R{u"NETWORK", u"SO2R", 0};
inline constexpr NumberKey SO2R_ENABLED{u"NETWORK", u"SO2R-ENABLED", 0};
inline constexpr NumberKey STATIONNUMBER{u"NETWORK", u"STATIONNUMBER", 1};

} // namespace tev::keys::network
