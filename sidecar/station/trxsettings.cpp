/*
 * Fills a TrxSettings from the profile in one pass. The TRX and SAMS sections each give a serial
 * line through readPortSettings. The ICOM address goes through startIcomAddress. Every other field
 * takes its TRX or SAMS key's value as the profile reads it.
 */
#include "sidecar/station/trxsettings.h"

#include "common/keys/sams.h"
#include "common/keys/trx.h"
#include "common/profile.h"
#include "sidecar/station/startsettings.h"

namespace tev {

TrxSettings TrxSettings::read(const Profile &p)
{
    TrxSettings s;
    s.line = readPortSettings(p, keys::trx::SECTION);
    s.samsLine = readPortSettings(p, keys::sams::SECTION);
    s.type = p.read(keys::trx::TYPE);
    s.handshake = p.read(keys::trx::HANDSHAKE);
    s.rts = p.read(keys::trx::TRXRTS);
    s.dtr = p.read(keys::trx::TRXDTR);
    s.enabled = p.read(keys::trx::TRXENABLED);
    s.pollRate = p.read(keys::trx::POLLRATE);
    s.transverter2 = p.read(keys::trx::TRXTRANSVERTER2);
    s.transverter70 = p.read(keys::trx::TRXTRANSVERTER70);
    s.filterSetup = p.read(keys::trx::TRXFILTERSETUP);
    // This is the only field that passes through a start-settings helper before it is stored.
    s.icomAddress = startIcomAddress(p.read(keys::trx::ICOMADDRESS));
    s.ptcBaud = p.read(keys::trx::PTC_TRX_BAUD);
    s.modeRead = p.read(keys::trx::TRXMODEREAD);
    s.sams = p.read(keys::sams::SAMS);
    return s;
}

} // namespace tev
