#pragma once
// Main of sidecar: forms the folders, creates the hidden command window,
// reads the start settings and loads the country table.
#include <memory>

namespace tev {

struct StationWindows;
class CommandWindow;

// Returns the command window, or null when start-up failed (the error box
// has been shown).
std::unique_ptr<CommandWindow> Main(StationWindows &ui);

} // namespace tev
