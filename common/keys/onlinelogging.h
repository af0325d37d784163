#pragma once
// ONLINELOGGING: the online logger's window.
#include "common/keys/key.h"

namespace tev::keys::onlinelogging {

inline constexpr NumberKey WINDOWON{u"ONLINELOGGING", u"WINDOWON", 0};
inline constexpr TextKey SERVICE{u"ONLINELOGGING", u"SERVICE", u"NONE"};
// The user's login at the service (the callsign when missing) and the
// host's copy of the password, used when the desktop's secret store has none.
inline constexpr TextKey CALL{u"ONLINELOGGING", u"CALL", u""};
inline constexpr TextKey PASSWORD{u"ONLINELOGGING", u"PASSWORD", u""};
// The pending QSOs: a log line in two halves per pair.
inline constexpr TextSeries EQSL{u"ONLINELOGGING", u"EQSL%1", u""};

} // namespace tev::keys::onlinelogging
