#pragma once
// Window sets (host codes 26 and 27): the places of the open tool windows
// saved into the window-setup file the host names in TEMP/WINDOWSETUPINIFILE,
// and read back from it into each window's own place, moving the open ones.
#include <QString>

namespace tev {

struct StationWindows;

// The window-setup file: the host's full path; a relative name lies in the
// program folder (never the current directory); empty: none.
QString windowSetupFile(const StationWindows &ui);
void SaveWindowsSetupAs(StationWindows &ui);
void LoadWindowsSetup(StationWindows &ui);

} // namespace tev

namespace tev {

// Hangs the file commands on the host's codes 1, 2, 25, 26 and 27.
void installHousekeeping(StationWindows &ui);

} // namespace tev
