#pragma once
// tevdigi.ini: the digital terminal.
#include "common/keys/key.h"

namespace tev::keys::tevdigi {

inline constexpr TextKey ON{u"SETUP", u"ON", u"", u"tevdigi.ini"};
inline constexpr TextKey SHIFT{u"SETUP", u"SHIFT", u"170", u"tevdigi.ini"};
inline constexpr TextKey PTTWITHTRXCOM{u"SETUP", u"PTTWITHTRXCOM", u"0", u"tevdigi.ini"};
inline constexpr TextKey MARKFREQ{u"DIGI", u"MARKFREQ", u"2125", u"tevdigi.ini"};
// The modem's mode as MMVARI names it ("rtty-L", "bpsk-L"), kept at closing.
inline constexpr TextKey DIGI_MODE{u"DIGI", u"MODE", u"rtty-L", u"tevdigi.ini"};
// MMTTY: docked into the terminal ("1") or on its own; the program that runs
// it (a full path); "1" once found, "0" once told to close.
inline constexpr NumberKey MMTTYPLUGIN{u"SETUP", u"MMTTYPLUGIN", 1, u"tevdigi.ini"};
inline constexpr TextKey MMTTYPROGRAM{u"SETUP", u"MMTTYPROGRAM", u"", u"tevdigi.ini"};
inline constexpr TextKey MMTTY_ON{u"MMTTY", u"ON", u"", u"tevdigi.ini"};
// fldigi's XML-RPC interface, on this computer only.
inline constexpr TextKey FLDIGI_HOST{u"FLDIGI", u"HOST", u"127.0.0.1", u"tevdigi.ini"};
inline constexpr NumberKey FLDIGI_PORT{u"FLDIGI", u"PORT", 7362, u"tevdigi.ini"};
// The PTC-II's serial port.
inline constexpr TextKey MODEM_PORT{u"MODEM", u"PORT", u"NONE", u"tevdigi.ini"};
inline constexpr TextKey MODEM_BAUD{u"MODEM", u"BAUD", u"9600", u"tevdigi.ini"};
inline constexpr TextKey MODEM_PARITY{u"MODEM", u"PARITY", u"N", u"tevdigi.ini"};
inline constexpr TextKey MODEM_DATENBITS{u"MODEM", u"DATENBITS", u"8", u"tevdigi.ini"};
inline constexpr TextKey MODEM_STOPBITS{u"MODEM", u"STOPBITS", u"1", u"tevdigi.ini"};

} // namespace tev::keys::tevdigi
