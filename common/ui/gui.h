#pragma once
// Start-up of the GUI side of a program: installs the real message box.
#include <QString>

namespace tev {
void installGuiMessageBoxes();
// A station program with windows: its name, no end when its last window
// closes (the host ends it), real message boxes.
void startGuiProgram(const QString &name);
}
