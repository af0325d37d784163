/*
 * Creates the transceiver link and hands it to the station's windows. It registers the factories
 * of the transceiver windows and a hidden TRXForm whose close hook closes the link, and it binds
 * host commands 22 and 24 to the link. It also sets up the rigctld server and the broadcast, and
 * turns the link's signals into opening and closing windows and status text.
 */
#include "sidecar/trx/ui/trxwindows.h"

#include "common/messagebox.h"
#include "sidecar/core/stationwindows.h"
#include "sidecar/core/statusmessages.h"
#include "sidecar/trx/link/broadcast.h"
#include "sidecar/trx/link/rigctld.h"
#include "sidecar/trx/link/trxlink.h"
#include "sidecar/trx/ui/filtercontrol.h"
#include "sidecar/trx/ui/samssetup.h"
#include "sidecar/trx/ui/trxdialog.h"
#include "sidecar/trx/ui/trxsetup.h"

namespace tev {

void installTransceiverLink(StationWindows &ui, LinkTiming timing)
{
    auto owned = std::make_unique<TrxLink>(ui.station, timing);
    TrxLink *link = owned.get();
    // The lambdas below keep the raw pointer after ownership moves into ui.
    ui.ownLink(std::move(owned), link, link);
    ui.windows.registerWindow(QStringLiteral("TRXDialog"), [] { return new TrxDialog; });
    // These factories capture ui by reference, so ui must outlive every window they make.
    ui.windows.registerWindow(QStringLiteral("TRXSetup"), [&ui] { return new TrxSetup(ui); });
    ui.windows.registerWindow(QStringLiteral("SAMSSetup"), [&ui] { return new SamsSetup(ui); });
    ui.windows.registerWindow(QStringLiteral("TRXFilterControl"), [&ui] { return new FilterControl(ui); });
    // TRXForm is loaded with sidecar: the shutdown always runs its closing writes.
    ui.windows.registerHidden(QStringLiteral("TRXForm"), [] { return true; }, [link] { link->close(); });
    ui.commandActions[22] = [link] { link->TRX_Initialisierung(); };
    ui.commandActions[24] = [link] { link->TRX_RIT_ruecksetzen(); };
    // Other programs share the radio through the link (RIGCTLD/ENABLED), and
    // the station's tools on the network learn where it is (BROADCAST/ENABLED).
    updateRigctldServer(ui.station, *link);
    updateRadioBroadcast(ui.station, *link);

    // The link is the context of each connection, so the connections end when it is destroyed.
    QObject::connect(link, &TrxLink::lost, link, [&ui] {
        if (headless())
            recordHeadlessBox(QStringLiteral("TRX-TevLog"), TrxDialog::text());
        ui.windows.open(u"TRXDialog");
    });
    QObject::connect(link, &TrxLink::restored, link, [&ui] { ui.windows.close(u"TRXDialog"); });
    // An empty status text hides the status; any other text shows it.
    QObject::connect(link, &TrxLink::statusChanged, link, [&ui](const QString &text) {
        if (text.isEmpty())
            statusHide(ui);
        else
            statusShow(ui, text);
    });
    QObject::connect(link, &TrxLink::filterWindowWanted, link, [&ui](bool wanted) {
        if (wanted)
            ui.windows.open(u"TRXFilterControl");
        else
            ui.windows.close(u"TRXFilterControl");
    });
    QObject::connect(link, &TrxLink::closed, link, [&ui] {
        ui.windows.close(u"MS");
        ui.windows.close(u"TRXFilterControl");
    });
}

} // namespace tev
