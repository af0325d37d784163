#include "statusmessages.h"

#include "messagewindows.h"
#include "station.h"

namespace tev {

void registerStatusWindow(Station &station)
{
    station.windows.registerWindow(QStringLiteral("MS"), [&station] {
        return new StatusWindow(station.profile, station.host.titlePrefix);
    });
}

void statusShow(Station &station, const QString &text)
{
    station.windows.open(u"MS");
    if (auto *ms = qobject_cast<StatusWindow *>(station.windows.window(u"MS")))
        ms->showStatus(text);
}

void statusHide(Station &station)
{
    if (QWidget *ms = station.windows.window(u"MS"))
        ms->hide();
}

} // namespace tev
