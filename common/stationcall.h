#pragma once
// The station's own call as the host's profile gives it (GENERAL CALL and
// CALL2, with their ACTIVE switches), for every program that signs with it.
#include <QString>
#include <QStringView>

namespace tev {

// CALL when CALLACTIVE is "1", CALL2 when CALL2ACTIVE is "1" (it wins),
// "MYCALL" when neither; a call under three characters gives "QQ4XEV/MM".
QString startCallsign(QStringView callActive, QStringView call, QStringView call2Active, QStringView call2);

} // namespace tev
