#pragma once
// SIGTERM and SIGINT handled in the event loop: the handler runs there (not
// in the signal context), so a program ends through its own close path.
#include <functional>

namespace tev::platform {

void onTerminationSignals(std::function<void()> handler);

} // namespace tev::platform
