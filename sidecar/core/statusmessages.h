#pragma once
// The Status window MS of the station, for work that takes a moment.
#include <QString>

namespace tev {

struct StationWindows;

void statusShow(StationWindows &ui, const QString &text);
void statusHide(StationWindows &ui);
void registerStatusWindow(StationWindows &ui);

} // namespace tev
