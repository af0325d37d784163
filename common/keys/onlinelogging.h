#pragma once
// ONLINELOGGING: the online logger's window.
#include "common/keys/key.h"

namespace tev::keys::onlinelogging {

inline constexpr NumberKey WINDOWON{u"ONLINELOGGING", u"WINDOWON", 0};

} // namespace tev::keys::onlinelogging
