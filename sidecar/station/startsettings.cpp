#include "sidecar/station/startsettings.h"

#include "common/folders.h"
#include "common/profile.h"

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

QString startDxcc(QStringView dxcc)
{
    struct Rename { const char16_t *from, *to; };
    static constexpr Rename kRenames[] = {{u"W", u"K"}, {u"KL7", u"KL"}, {u"HB9", u"HB"}};
    for (const Rename &r : kRenames)
        if (dxcc == QStringView(r.from))
            return QString::fromUtf16(r.to);
    return dxcc.toString();
}

QString startIcomAddress(QStringView address)
{
    QString a = address.toString();
    a.remove(u'H').remove(u'h');
    if (a.size() == 1)
        return u'0' + a;
    return a.left(2);
}

StartSettings Start_Settings(const Profile &p)
{
    StartSettings s;
    const QString callActive = p.read(u"GENERAL", u"CALLACTIVE", u"1");
    const QString call = p.read(u"GENERAL", u"CALL", u"MYCALL");
    const QString call2Active = p.read(u"GENERAL", u"CALL2ACTIVE", u"0");
    const QString call2 = p.read(u"GENERAL", u"CALL2", u"MYCALL2");
    s.callsign = startCallsign(callActive, call, call2Active, call2);
    s.dxcc = startDxcc(p.read(u"GENERAL", u"DXCC", u"MYDXCC"));
    s.firstName = p.read(u"GENERAL", u"FIRSTNAME", u"MYFIRSTNAME");
    s.name = p.read(u"GENERAL", u"NAME", u"MYNAME");
    s.street = p.read(u"GENERAL", u"STREET", u"MYSTREET");
    s.zipCode = p.read(u"GENERAL", u"ZIPCODE", u"MYZIPCODE");
    s.city = p.read(u"GENERAL", u"CITY", u"MYCITY");
    s.usState = p.read(u"GENERAL", u"US_STATE", u"MY_US_STATE");
    s.zone = p.read(u"GENERAL", u"ZONE", u"MY_ZONE");
    s.country = p.read(u"GENERAL", u"COUNTRY", u"MY_COUNTRY");
    s.email = p.read(u"GENERAL", u"EMAIL", u"MY_EMAIL");
    s.homepage = p.read(u"GENERAL", u"HOMEPAGE", u"MY_HOMEPAGE");
    s.continent = p.read(u"GENERAL", u"CONTINENT", u"MY_CONTINENT");
    s.language = p.read(u"GENERAL", u"LANGUAGE", u"english3.lan");
    s.help = p.read(u"GENERAL", u"HELP", u"english");
    s.distanceUnit = p.read(u"SETUP", u"DISTANCE", u"KM");
    s.longitude = p.readInt(u"SETUP", u"LONGITUDE", -12);
    s.latitude = p.readInt(u"SETUP", u"LATITUDE", 49);
    s.networkEnabled = p.readInt(u"NETWORK", u"ENABLED", 0);
    s.stationNumber = p.readInt(u"NETWORK", u"STATIONNUMBER", 1);
    s.networkMaster = p.readInt(u"NETWORK", u"MASTER", 1);
    s.masterPath = p.read(u"NETWORK", u"MASTER-PATH", p.folders().ProgramPath);
    s.trxPort = readPortSettings(p, u"TRX");
    s.trxType = p.read(u"TRX", u"TYPE", u"NONE");
    s.trxEnabled = p.readInt(u"TRX", u"TRXENABLED", 0);
    s.transverter2 = p.readInt(u"TRX", u"TRXTRANSVERTER2", 0);
    s.transverter70 = p.readInt(u"TRX", u"TRXTRANSVERTER70", 0);
    s.icomAddress = startIcomAddress(p.read(u"TRX", u"ICOMADDRESS", u"0"));
    s.ptcTrxBaud = p.readInt(u"TRX", u"PTC-TRX-BAUD", 4800);
    s.trxModeRead = p.readInt(u"TRX", u"TRXMODEREAD", 0);
    s.pollRate = p.readInt(u"TRX", u"POLLRATE", 3);
    s.trxRts = p.read(u"TRX", u"TRXRTS", u"NONE");
    s.trxDtr = p.read(u"TRX", u"TRXDTR", u"NONE");
    s.handshake = p.read(u"TRX", u"HANDSHAKE", u"OFF");
    s.samsPort = readPortSettings(p, u"SAMS");
    s.sams = p.readInt(u"SAMS", u"SAMS", 0);
    s.hostVersion = p.read(u"TEMP", u"VERSION", u"Wrong Version !!!");
    s.contestMode = p.readInt(u"TEMP", u"CONTESTMODE", 100);
    return s;
}

} // namespace tev
