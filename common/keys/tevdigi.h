#pragma once
// tevdigi.ini: the digital terminal.
#include "common/keys/key.h"

#include <array>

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

// The terminal's options (its setup window) and the modem's settings.
inline constexpr TextKey DIGIMODUL{u"SETUP", u"DIGIMODUL", u"0", u"tevdigi.ini"};   // 0 MMTTY, 1 MMVARI, 2 PTC, 3 fldigi
inline constexpr TextKey CALLTAKEOVER{u"SETUP", u"CALLTAKEOVER", u"1", u"tevdigi.ini"};
inline constexpr TextKey MASTERCALLCHECK{u"SETUP", u"MASTERCALLCHECK", u"1", u"tevdigi.ini"};
inline constexpr TextKey AUTOREPORTDETECTION{u"SETUP", u"AUTOREPORTDETECTION", u"0", u"tevdigi.ini"};
inline constexpr TextKey SAVERECEIVEDTEXT{u"SETUP", u"SAVERECEIVEDTEXT", u"0", u"tevdigi.ini"};
inline constexpr TextKey SHOWFKEYS{u"SETUP", u"SHOWFKEYS", u"1", u"tevdigi.ini"};
inline constexpr TextKey BUTTOHEIGHT{u"SETUP", u"BUTTOHEIGHT", u"0", u"tevdigi.ini"};
inline constexpr TextKey DEVICEID{u"SETUP", u"DEVICEID", u"-1", u"tevdigi.ini"};
inline constexpr TextKey DIGITALOUTPUTLEVEL{u"SETUP", u"DIGITALOUTPUTLEVEL", u"16380", u"tevdigi.ini"};
inline constexpr TextKey PTTLINE{u"SETUP", u"PTTLINE", u"0", u"tevdigi.ini"};   // 0 RTS, 1 DTR
inline constexpr TextKey CHANNEL{u"SETUP", u"CHANNEL", u"0", u"tevdigi.ini"};
// MMVARI's waterfall: its kind, its width in hertz, its scale.
inline constexpr TextKey WTYPE{u"DIGI", u"WTYPE", u"1", u"tevdigi.ini"};
inline constexpr TextKey WWIDTHFREQ{u"DIGI", u"WWIDTHFREQ", u"3000", u"tevdigi.ini"};
inline constexpr TextKey WFFTTYPE{u"DIGI", u"WFFTTYPE", u"0", u"tevdigi.ini"};
// The number block's keys: the F-key macro each sends (INS, PLUS, MINUS, DEL).
inline constexpr std::array<TextKey, 4> NUMBLOCKKEYS{{{u"NUMBLOCKKEYS", u"INS", u"F2", u"tevdigi.ini"},
                                                     {u"NUMBLOCKKEYS", u"PLUS", u"F3", u"tevdigi.ini"},
                                                     {u"NUMBLOCKKEYS", u"MINUS", u"F2", u"tevdigi.ini"},
                                                     {u"NUMBLOCKKEYS", u"DEL", u"F4", u"tevdigi.ini"}}};
// The transmit window's font.
inline constexpr TextKey TXFONT_NAME{u"TXWINDOWFONT", u"FONTNAME", u"Courier New", u"tevdigi.ini"};
inline constexpr TextKey TXFONT_SIZE{u"TXWINDOWFONT", u"FONTSIZE", u"11", u"tevdigi.ini"};
inline constexpr TextKey TXFONT_BOLD{u"TXWINDOWFONT", u"BOLD", u"1", u"tevdigi.ini"};
inline constexpr TextKey TXFONT_ITALIC{u"TXWINDOWFONT", u"ITALIC", u"0", u"tevdigi.ini"};
inline constexpr TextKey TXFONT_STRIKE{u"TXWINDOWFONT", u"STRIKE", u"0", u"tevdigi.ini"};
inline constexpr TextKey TXFONT_UNDERLINE{u"TXWINDOWFONT", u"UNDERLINE", u"0", u"tevdigi.ini"};
// What the terminal tells the host (DATAFROMDIGI) and the host tells the
// terminal (DATAFROMLOG); the host takes each key and empties it.
inline constexpr TextKey TO_HOST_MODE{u"DATAFROMDIGI", u"MODE", u"", u"tevdigi.ini"};
inline constexpr TextKey TO_HOST_COMMAND{u"DATAFROMDIGI", u"COMMAND", u"", u"tevdigi.ini"};
inline constexpr TextKey TO_HOST_COMMAND1{u"DATAFROMDIGI", u"COMMAND1", u"", u"tevdigi.ini"};
inline constexpr TextKey TO_HOST_QTCTX{u"DATAFROMDIGI", u"QTCTX", u"", u"tevdigi.ini"};
inline constexpr TextKey TO_HOST_QTCRX{u"DATAFROMDIGI", u"QTCRX", u"", u"tevdigi.ini"};
inline constexpr TextKey TO_HOST_SAVE{u"DATAFROMDIGI", u"SAVE", u"", u"tevdigi.ini"};
inline constexpr TextKey TO_HOST_WIPE{u"DATAFROMDIGI", u"WIPE", u"", u"tevdigi.ini"};
inline constexpr TextKey TO_HOST_RXCALL{u"DATAFROMDIGI", u"RXCALL", u"", u"tevdigi.ini"};
inline constexpr TextKey TO_HOST_RXNAME{u"DATAFROMDIGI", u"RXNAME", u"", u"tevdigi.ini"};
inline constexpr TextKey TO_HOST_REPORT599{u"DATAFROMDIGI", u"REPORT599", u"", u"tevdigi.ini"};
inline constexpr TextKey FROM_HOST_MSGBOX{u"DATAFROMLOG", u"MSGBOX", u"", u"tevdigi.ini"};
inline constexpr TextKey FROM_HOST_COMMAND{u"DATAFROMLOG", u"COMMAND", u"", u"tevdigi.ini"};
inline constexpr TextKey FROM_HOST_FREIERTEXTSENDEN{u"DATAFROMLOG", u"FREIERTEXTSENDEN", u"", u"tevdigi.ini"};
inline constexpr TextKey FROM_HOST_ESC{u"DATAFROMLOG", u"ESC", u"", u"tevdigi.ini"};

} // namespace tev::keys::tevdigi
