#pragma once
// CW-PTT: the keyer's state.
#include "common/keys/key.h"

namespace tev::keys::cwptt {

inline constexpr NumberKey CW_ACTIV{u"CW-PTT", u"CW-ACTIV", 0};

} // namespace tev::keys::cwptt
