#pragma once
// Start-up of the GUI side of a program: installs the real message box.
namespace tev {
void installGuiMessageBoxes();
}
