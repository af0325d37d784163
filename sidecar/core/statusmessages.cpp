/*
 * Registers the status window MS under its name, created when it is first opened, and shows or
 * hides it; showing opens it first, while hiding touches only an existing one.
 */
#include "sidecar/core/statusmessages.h"

#include "common/ui/messagewindows.h"
#include "sidecar/core/stationwindows.h"

namespace tev {

void registerStatusWindow(StationWindows &ui)
{
    ui.windows.registerWindow(QStringLiteral("MS"), [&ui] {
        return new StatusWindow(ui.station.profile, ui.station.host.titlePrefix);
    });
}

void statusShow(StationWindows &ui, const QString &text)
{
    ui.windows.open(u"MS");
    if (auto *ms = qobject_cast<StatusWindow *>(ui.windows.window(u"MS")))
        ms->showStatus(text);
}

void statusHide(StationWindows &ui)
{
    if (QWidget *ms = ui.windows.window(u"MS"))
        ms->hide();
}

} // namespace tev
