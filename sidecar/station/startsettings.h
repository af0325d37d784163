#pragma once
// Start_Settings — the station settings sidecar reads once when it starts
// and keeps for its whole life (everything else is read at the moment of use).
#include "common/stationcall.h"
#include "sidecar/station/trxsettings.h"

#include <QString>
#include <QStringView>

namespace tev {

class Profile;

struct StartSettings {
    QString callsign, dxcc, firstName, name, street, zipCode, city, usState, zone, country, email, homepage,
        continent, language, help;
    QString distanceUnit;
    int longitude = -12, latitude = 49;
    int networkEnabled = 0, stationNumber = 1, networkMaster = 1;
    QString masterPath;
    TrxSettings trx;
    QString hostVersion;
    int contestMode = 100;
};

StartSettings Start_Settings(const Profile &profile);

// Whole values only: "W" to "K", "KL7" to "KL", "HB9" to "HB".
QString startDxcc(QStringView dxcc);
// Drops every "H"/"h"; one character left gets a "0" in front; of more, the first two stay.
QString startIcomAddress(QStringView address);

} // namespace tev
