/*
 * Copies the host's current values from the profile into HostState. The contest keys (multiplier
 * method, EX, band, DXCC sum) are read from the section named by FKSECTION, so fkSection is read
 * before them.
 */
#include "sidecar/station/hoststate.h"

#include "common/keys/contestsetup.h"
#include "common/keys/lastsetup.h"
#include "common/keys/network.h"
#include "common/keys/temp.h"
#include "common/profile.h"
#include "common/utilities.h"

namespace tev {

void HostState::refresh(const Profile &p, bool &so2rMode)
{
    lastBand = p.read(keys::lastsetup::LASTBAND);
    lastMode = p.read(keys::lastsetup::LASTMODE);
    // The frequency text is converted with textNumber; the other fields keep the profile's values
    // as read.
    lastFrequency = textNumber(p.read(keys::lastsetup::LASTFREQUENCY));
    logFile = p.read(keys::lastsetup::LOGFILE);
    fkSection = p.read(keys::lastsetup::FKSECTION);
    multiMethod = p.read(fkSection, keys::contestsetup::MULTIMETHOD);
    ex = p.read(fkSection, keys::contestsetup::EX);
    band = p.read(fkSection, keys::contestsetup::BAND);
    actualUtc = p.read(keys::lastsetup::ACTUAL_UTC);
    dxccSum = p.read(fkSection, keys::contestsetup::DXCCSUM);
    rxCall = p.read(keys::temp::RXCALL);
    contestMode = p.read(keys::temp::CONTESTMODE);
    so2rMode = p.read(keys::network::SO2R) != 0;
    // titlePrefix always ends in a space, even when TITLESO2R is empty.
    titlePrefix = p.read(keys::temp::TITLESO2R) + u' ';
}

} // namespace tev
