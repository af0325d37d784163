#pragma once
// so2r.ini, section TO-SUB: what the first radio's copy hands to the second.
#include "common/keys/key.h"

namespace tev::keys::so2r {

inline constexpr TextKey C1{u"TO-SUB", u"C1", u"", u"so2r.ini"};
inline constexpr TextKey C2{u"TO-SUB", u"C2", u"", u"so2r.ini"};
inline constexpr TextKey C3{u"TO-SUB", u"C3", u"", u"so2r.ini"};

} // namespace tev::keys::so2r
