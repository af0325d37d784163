/*
 * Reads the station settings that sidecar keeps from start-up onward from the profile's general,
 * setup, network and temp keys. Two values are normalised: the DXCC name by a fixed rename table,
 * and the radio address by startIcomAddress. The active callsign is chosen by startCallsign from
 * both call slots and their active flags.
 */
#include "sidecar/station/startsettings.h"

#include "common/folders.h"
#include "common/keys/general.h"
#include "common/keys/network.h"
#include "common/keys/setup.h"
#include "common/keys/temp.h"
#include "common/profile.h"

namespace tev {

QString startDxcc(QStringView dxcc)
{
    struct Rename { const char16_t *from, *to; };
    // Only whole values are renamed; "W1" or "HB0" pass through unchanged.
    static constexpr Rename kRenames[] = {{u"W", u"K"}, {u"KL7", u"KL"}, {u"HB9", u"HB"}};
    for (const Rename &r : kRenames)
        if (dxcc == QStringView(r.from))
            return QString::fromUtf16(r.to);
    return dxcc.toString();
}

QString startIcomAddress(QStringView address)
{
    QString a = address.toString();
    // Examples: "5EH" becomes "5E", "AH" becomes "A" and then "0A", "123" becomes "12", and an
    // empty address stays empty.
    a.remove(u'H').remove(u'h');
    if (a.size() == 1)
        return u'0' + a;
    return a.left(2);
}

StartSettings Start_Settings(const Profile &p)
{
    StartSettings s;
    const QString callActive = p.read(keys::general::CALLACTIVE);
    const QString call = p.read(keys::general::CALL);
    const QString call2Active = p.read(keys::general::CALL2ACTIVE);
    const QString call2 = p.read(keys::general::CALL2);
    s.callsign = startCallsign(callActive, call, call2Active, call2);
    s.dxcc = startDxcc(p.read(keys::general::DXCC));
    s.firstName = p.read(keys::general::FIRSTNAME);
    s.name = p.read(keys::general::NAME);
    s.street = p.read(keys::general::STREET);
    s.zipCode = p.read(keys::general::ZIPCODE);
    s.city = p.read(keys::general::CITY);
    s.usState = p.read(keys::general::US_STATE);
    s.zone = p.read(keys::general::ZONE);
    s.country = p.read(keys::general::COUNTRY);
    s.email = p.read(keys::general::EMAIL);
    s.homepage = p.read(keys::general::HOMEPAGE);
    s.continent = p.read(keys::general::CONTINENT);
    s.language = p.read(keys::general::LANGUAGE);
    s.help = p.read(keys::general::HELP);
    s.distanceUnit = p.read(keys::setup::DISTANCE);
    s.longitude = p.read(keys::setup::LONGITUDE);
    s.latitude = p.read(keys::setup::LATITUDE);
    s.networkEnabled = p.read(keys::network::ENABLED);
    s.stationNumber = p.read(keys::network::STATIONNUMBER);
    s.networkMaster = p.read(keys::network::MASTER);
    // With no MASTER-PATH set, the master path defaults to the program folder.
    s.masterPath = p.read(keys::network::MASTER_PATH.section, keys::network::MASTER_PATH.name, p.folders().ProgramPath);
    s.trx = TrxSettings::read(p);
    s.hostVersion = p.read(keys::temp::VERSION);
    s.contestMode = p.read(keys::temp::CONTESTMODE);
    return s;
}

} // namespace tev
