#pragma once
// PR-TNC: the cluster window, its TNC and telnet links.
#include "common/keys/key.h"

namespace tev::keys::prtnc {

inline constexpr const char16_t *SECTION = u"PR-TNC";   // also holds the port's settings (keys/port.h)

inline constexpr TextKey ACTIVEPORT{u"PR-TNC", u"ACTIVEPORT", u""};
inline constexpr TextKey DXSPOTSEND{u"PR-TNC", u"DXSPOTSEND", u""};
inline constexpr TextKey LAST_TELNET_CLUSTER{u"PR-TNC", u"LAST-TELNET-CLUSTER", u"Telnet Command"};
inline constexpr TextKey MAKEDXSPOT{u"PR-TNC", u"MAKEDXSPOT", u""};
inline constexpr TextKey MODE{u"PR-TNC", u"MODE", u"WA8DED HOSTMODE"};
inline constexpr NumberKey TELNET_AUTOCONNECT{u"PR-TNC", u"TELNET-AUTOCONNECT", 0};

// The spotter-origin filter and the selected spot of each source.
inline constexpr NumberKey SPOTFROM_OWN_DXCC{u"PR-TNC", u"SPOTFROM-OWN-DXCC", 1};
inline constexpr NumberKey SPOTFROM_EU{u"PR-TNC", u"SPOTFROM-EU", 1};
inline constexpr NumberKey SPOTFROM_NA{u"PR-TNC", u"SPOTFROM-NA", 1};
inline constexpr NumberKey SPOTFROM_SA{u"PR-TNC", u"SPOTFROM-SA", 1};
inline constexpr NumberKey SPOTFROM_AS{u"PR-TNC", u"SPOTFROM-AS", 1};
inline constexpr NumberKey SPOTFROM_OC{u"PR-TNC", u"SPOTFROM-OC", 1};
inline constexpr NumberKey SPOTFROM_AF{u"PR-TNC", u"SPOTFROM-AF", 1};
inline constexpr TextKey SELECTED_TNC_PRSPOT{u"PR-TNC", u"SELECTED-TNC-PRSPOT", u""};
inline constexpr TextKey SELECTED_TELNET_PRSPOT{u"PR-TNC", u"SELECTED-TELNET-PRSPOT", u""};
inline constexpr TextKey SELECTED_NET_PRSPOT{u"PR-TNC", u"SELECTED-NET-PRSPOT", u""};
// The last needed multiplier of each source, as listed.
inline constexpr TextKey LAST_TNC_MULTI{u"PR-TNC", u"LAST-TNC-MULTI", u""};
inline constexpr TextKey LAST_TELNET_MULTI{u"PR-TNC", u"LAST-TELNET-MULTI", u""};
inline constexpr TextKey LAST_NET_MULTI{u"PR-TNC", u"LAST-NET-MULTI", u""};
// The macro buttons (their fallbacks are the window's own), the send-box
// history, the TNC's talk and its start and end sequences, numbered from 1.
inline constexpr TextSeries BUTTON_n_COMMAND{u"PR-TNC", u"BUTTON-%1-COMMAND", u""};
inline constexpr TextSeries BUTTON_n_TEXT{u"PR-TNC", u"BUTTON-%1-TEXT", u""};
inline constexpr TextSeries COMMAND_n{u"PR-TNC", u"COMMAND-%1", u""};
inline constexpr TextSeries TALKTNC_n{u"PR-TNC", u"TALKTNC-%1", u""};
inline constexpr TextSeries INI_n{u"PR-TNC", u"INI-%1", u""};
inline constexpr TextSeries DEINI_n{u"PR-TNC", u"DEINI-%1", u""};

} // namespace tev::keys::prtnc
