/*
 * Starts sidecar inside guarded() with the long error style. It resets the process flags, takes
 * SO2R mode from the folders and opens the hidden command window. Only after that does it install
 * the tool windows, read the start settings, seed the host state and load the country table. A
 * failure thrown anywhere inside leaves Main returning null.
 */
#include "sidecar/startup.h"

#include "common/errors.h"
#include "common/folders.h"
#include "common/utilities.h"
#include "sidecar/bandmap/ui/bandmap.h"
#include "sidecar/bandmap/ui/multiwin.h"
#include "sidecar/callsign/countrytable.h"
#include "sidecar/checks/ui/callcheckwindow.h"
#include "sidecar/checks/ui/checkwindow.h"
#include "sidecar/cluster/ui/clusterwindow.h"
#include "sidecar/core/commandwindow.h"
#include "sidecar/core/stationwindows.h"
#include "sidecar/digital/ui/tevdigi.h"
#include "sidecar/exports/ui/exportwindows.h"
#include "sidecar/core/statusmessages.h"
#include "sidecar/core/windowsets.h"
#include "sidecar/trx/ui/trxwindows.h"

namespace tev {

std::unique_ptr<CommandWindow> Main(StationWindows &ui)
{
    std::unique_ptr<CommandWindow> window;
    guarded(ErrorStyle::Long, u"Main", Where::module(QStringLiteral("Haupt")), [&] {
        ui.Link_Running = false;
        ui.Program_Ending = false;
        ui.Host_Visibility = 1;
        Station &station = ui.station;
        station.SO2R_Mode = station.folders.so2rFolder();

        auto candidate = std::make_unique<CommandWindow>(ui, station.SO2R_Mode);
        // A window that cannot open throws before any install step runs, so nothing is installed
        // against a missing command window.
        if (!candidate->open())
            throw AppError(5, QStringLiteral("The window %1 could not be created: no session bus, or another "
                                             "sidecar of this station already runs")
                                  .arg(candidate->title()));
        // window stays null until open() has succeeded, and that is what the return test relies
        // on.
        window = std::move(candidate);

        registerStatusWindow(ui);
        installHousekeeping(ui);
        installTransceiverLink(ui);
        installBandMaps(ui);
        installClusterWindow(ui);
        installMultiWin(ui);
        installCheckWindows(ui);
        installCallCheck(ui);
        installDigitalTerminal(ui);
        installExportWindows(ui);
        station.settings = Start_Settings(station.profile);
        // The host's state from the start, for commands that come before the
        // first tick (SO2R_Mode follows NETWORK/SO2R only from that tick on).
        bool so2rFromSettings = false;
        // so2rFromSettings only absorbs refresh's output: station.SO2R_Mode keeps the folder-based
        // value set above until the first tick.
        station.host.refresh(station.profile, so2rFromSettings);
        ui.Program_Ending = false;
        Country_Files_Load(station);
    });
    // Null also when the window was kept but is no longer open, for example after a later step
    // failed.
    return window && window->isOpen() ? std::move(window) : nullptr;
}

} // namespace tev
