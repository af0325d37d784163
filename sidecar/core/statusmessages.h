#pragma once
// The Status window MS of the station, for work that takes a moment.
#include <QString>

namespace tev {
struct Station;
void statusShow(Station &station, const QString &text);
void statusHide(Station &station);
void registerStatusWindow(Station &station);
} // namespace tev
