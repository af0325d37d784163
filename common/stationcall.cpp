/*
 * Picks the station's own call from the host's two call settings; CALL2, when switched on,
 * replaces CALL, and a result under three characters is replaced.
 */
#include "common/stationcall.h"

namespace tev {

QString startCallsign(QStringView callActive, QStringView call, QStringView call2Active, QStringView call2)
{
    QString callsign = QStringLiteral("MYCALL");
    if (callActive == u"1")
        callsign = call.toString();
    if (call2Active == u"1")
        callsign = call2.toString();
    if (callsign.size() < 3)
        callsign = QStringLiteral("QQ4XEV/MM");
    return callsign;
}

} // namespace tev
