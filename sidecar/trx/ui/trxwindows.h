#pragma once
// The transceiver link's place among the windows: the link (TRXForm) is
// built and owned by the station's windows, its loss, status and filter
// signals open and close TRXDialog, MS and the filter window, and host
// commands 22 (start) and 24 (RIT clear) reach it.
#include "sidecar/trx/link/trxlink.h"

namespace tev {

struct StationWindows;

// Registers TRXForm, TRXDialog, TRXSetup, SAMSSetup, TRXFilterControl and
// host commands 22 and 24.
void installTransceiverLink(StationWindows &ui, LinkTiming timing = {});

} // namespace tev
