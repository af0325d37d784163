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

// Ours: the link as a rigctld server for other programs; off unless ENABLED is 1.
namespace tev::keys::rigctld {

inline constexpr NumberKey ENABLED{u"RIGCTLD", u"ENABLED", 0};
inline constexpr TextKey ADDRESS{u"RIGCTLD", u"ADDRESS", u"127.0.0.1"};
inline constexpr NumberKey PORT{u"RIGCTLD", u"PORT", 4532};

} // namespace tev::keys::rigctld

// Ours: the station's state and spots as UDP XML for the station's tools; off unless ENABLED is 1.
namespace tev::keys::broadcast {

inline constexpr NumberKey ENABLED{u"BROADCAST", u"ENABLED", 0};
inline constexpr TextKey ADDRESS{u"BROADCAST", u"ADDRESS", u"127.0.0.1"};
inline constexpr NumberKey PORT{u"BROADCAST", u"PORT", 12060};

} // namespace tev::keys::broadcast
