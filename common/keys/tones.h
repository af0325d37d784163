#pragma once
// TONES: the spot tone.
#include "common/keys/key.h"

namespace tev::keys::tones {

inline constexpr TextKey DXSOUND{u"TONES", u"DXSOUND", u"NONE"};
inline constexpr NumberKey DXTONE{u"TONES", u"DXTONE", 0};

} // namespace tev::keys::tones
