#pragma once
// The 16 standard colours the host's texts and lists number 0 to 15
// (0 black, 2 green, 9 light blue, 12 light red, 13 light magenta, ...).
#include <QColor>

namespace tev {
QColor standardColour(int number);
}
