/*
 * Maps a host colour number to one of sixteen fixed RGB colours.
 */
#include "common/ui/palette.h"

#include <array>

namespace tev {

QColor standardColour(int number)
{
    static constexpr std::array<QRgb, 16> kColours{0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080,
                                                   0x808000, 0xC0C0C0, 0x808080, 0x0000FF, 0x00FF00, 0x00FFFF,
                                                   0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
    // Only the low four bits count, so 17 gives entry 1 and -1 gives entry 15.
    return QColor(kColours[std::size_t(number & 15)]);
}

} // namespace tev
