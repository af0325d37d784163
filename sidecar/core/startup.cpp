/*
 * Starts the resident side of the program. It resets the process flags and opens the command
 * window, using the second-radio copy when the SO2R folder is in use. It then installs the status
 * window, transceiver link, band maps and cluster window, and loads the settings, host state and
 * country files, all inside guarded.
 */
#include "startup.h"

#include "commandwindow.h"
#include "countrytable.h"
#include "errors.h"
#include "folders.h"
#include "station.h"
#include "statusmessages.h"
#include "bandmap.h"
#include "clusterwindow.h"
#include "trxlink.h"
#include "utilities.h"

namespace tev {

std::unique_ptr<CommandWindow> Main(Station &station)
{
    std::unique_ptr<CommandWindow> window;
    guarded(ErrorStyle::Long, u"Main", Where::module(QStringLiteral("Haupt")), [&] {
        station.Link_Running = false;
        station.Program_Ending = false;
        station.Host_Visibility = 1;
        station.SO2R_Mode = station.folders.so2rFolder();

        auto candidate = std::make_unique<CommandWindow>(station, station.SO2R_Mode);
        // Failing to claim the window title throws before the window is kept, so nothing after
        // this point runs.
        if (!candidate->open())
            throw AppError(5, QStringLiteral("The window %1 could not be created: no session bus, or another "
                                             "sidecar of this station already runs")
                                  .arg(candidate->title()));
        window = std::move(candidate);

        registerStatusWindow(station);
        installTransceiverLink(station);
        installBandMaps(station);
        installClusterWindow(station);
        station.settings = Start_Settings(station.profile);
        // The host's state from the start, for commands that come before the
        // first tick (SO2R_Mode follows NETWORK/SO2R only from that tick on).
        bool so2rFromSettings = false;
        station.host.refresh(station.profile, so2rFromSettings);
        station.Program_Ending = false;
        Country_Files_Load(station);
    });
    // The result is null when the window was never moved in or is not open; the caller then has no
    // window to live on.
    return window && window->isOpen() ? std::move(window) : nullptr;
}

} // namespace tev
