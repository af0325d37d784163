/*
 * Ties each TRX setting to its section and key name, paired with its default value. Most defaults
 * are text, with "NONE", "OFF" or "0" as the starting value. POLLRATE, the transverter switches,
 * the PTT state and a few flags are numbers instead.
 */
#pragma once
// TRX: the transceiver link and its setup; TEV_TRXCONTROL_* is what the link
// publishes and what the host and the band maps request.
#include "common/keys/key.h"

namespace tev::keys::trx {

// A bare section name, unlike the keys below, so it carries neither a key name nor a default.
inline constexpr const char16_t *SECTION = u"TRX";   // also holds the port's settings (keys/port.h)

inline constexpr TextKey FilterControl_LEFT{u"TRX", u"FilterControl.LEFT", u"0"};
inline constexpr TextKey FilterControl_TOP{u"TRX", u"FilterControl.TOP", u"0"};
inline constexpr TextKey HANDSHAKE{u"TRX", u"HANDSHAKE", u"OFF"};
inline constexpr TextKey ICOMADDRESS{u"TRX", u"ICOMADDRESS", u"0"};
inline constexpr NumberKey POLLRATE{u"TRX", u"POLLRATE", 3};
inline constexpr NumberKey PTC_TRX_BAUD{u"TRX", u"PTC-TRX-BAUD", 4800};
// The link's state is text defaulting to "0", while its PTT companion below is a number defaulting
// to 0.
inline constexpr TextKey TEV_TRXCONTROL{u"TRX", u"TEV_TRXCONTROL", u"0"};
inline constexpr TextKey TEV_TRXCONTROL_BAND{u"TRX", u"TEV_TRXCONTROL_BAND", u""};
inline constexpr TextKey TEV_TRXCONTROL_FREQUENCY{u"TRX", u"TEV_TRXCONTROL_FREQUENCY", u""};
inline constexpr TextKey TEV_TRXCONTROL_MODE{u"TRX", u"TEV_TRXCONTROL_MODE", u""};
inline constexpr NumberKey TEV_TRXCONTROL_PTT{u"TRX", u"TEV_TRXCONTROL_PTT", 0};
inline constexpr TextKey TEV_TRXCONTROL_SETFREQUENCY{u"TRX", u"TEV_TRXCONTROL_SETFREQUENCY", u""};
inline constexpr TextKey TEV_TRXCONTROL_SETMODE{u"TRX", u"TEV_TRXCONTROL_SETMODE", u""};
inline constexpr TextKey TRXDTR{u"TRX", u"TRXDTR", u"NONE"};
inline constexpr NumberKey TRXENABLED{u"TRX", u"TRXENABLED", 0};
inline constexpr NumberKey TRXFILTERSETUP{u"TRX", u"TRXFILTERSETUP", 0};
inline constexpr NumberKey TRXMODEREAD{u"TRX", u"TRXMODEREAD", 0};
inline constexpr TextKey TRXRTS{u"TRX", u"TRXRTS", u"NONE"};
inline constexpr NumberKey TRXTRANSVERTER2{u"TRX", u"TRXTRANSVERTER2", 0};
inline constexpr NumberKey TRXTRANSVERTER70{u"TRX", u"TRXTRANSVERTER70", 0};
inline constexpr TextKey TYPE{u"TRX", u"TYPE", u"NONE"};

} // namespace tev::keys::trx
