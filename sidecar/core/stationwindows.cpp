#include "sidecar/core/stationwindows.h"

#include "common/platform/host.h"

namespace tev {

StationWindows::StationWindows(Station &station) : station(station) {}

// The link is closed and deleted before the station goes.
StationWindows::~StationWindows() = default;

void MMTTYSichtbar(StationWindows &ui, bool visible)
{
    if (ui.mmttyVisible)
        ui.mmttyVisible(visible);
    if (!visible)
        Host_To_Front(ui.station.profile);
}

} // namespace tev
