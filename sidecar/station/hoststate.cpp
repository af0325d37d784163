#include "sidecar/station/hoststate.h"

#include "common/profile.h"
#include "common/utilities.h"

namespace tev {

void HostState::refresh(const Profile &p, bool &so2rMode)
{
    lastBand = p.read(u"LASTSETUP", u"LASTBAND", u"");
    lastMode = p.read(u"LASTSETUP", u"LASTMODE", u"");
    lastFrequency = textNumber(p.read(u"LASTSETUP", u"LASTFREQUENCY", u"14.020"));
    logFile = p.read(u"LASTSETUP", u"LOGFILE", u"");
    fkSection = p.read(u"LASTSETUP", u"FKSECTION", u"XXX");
    multiMethod = p.readFile(u"contestsetup.ini", fkSection, u"MULTIMETHOD", u"");
    ex = p.readFile(u"contestsetup.ini", fkSection, u"EX", u"");
    band = p.readFile(u"contestsetup.ini", fkSection, u"BAND", u"");
    actualUtc = p.read(u"LASTSETUP", u"ACTUAL-UTC", u"");
    dxccSum = p.readFile(u"contestsetup.ini", fkSection, u"DXCCSUM", u"");
    rxCall = p.read(u"TEMP", u"RXCALL", u"");
    contestMode = p.readInt(u"TEMP", u"CONTESTMODE", 100);
    so2rMode = p.readInt(u"NETWORK", u"SO2R", 0) != 0;
    titlePrefix = p.read(u"TEMP", u"TITLESO2R", u"") + u' ';
}

} // namespace tev
