#pragma once
// The transceiver's settings in TEVLOG.INI (sections TRX and SAMS), read in
// one place: by the start settings once, by the link at every start.
#include "common/platform/ports.h"

#include <QString>

namespace tev {

class Profile;

struct TrxSettings {
    PortSettings line, samsLine;   // sections TRX and SAMS
    QString type, handshake, rts, dtr, icomAddress;
    int enabled = 0, pollRate = 3, transverter2 = 0, transverter70 = 0, filterSetup = 0, sams = 0;
    int ptcBaud = 4800, modeRead = 0;
    static TrxSettings read(const Profile &profile);
};

} // namespace tev
