#pragma once
// LASTSETUP: the host's current log, band, mode, frequency and clock.
#include "common/keys/key.h"

namespace tev::keys::lastsetup {

inline constexpr TextKey ACTUAL_UTC{u"LASTSETUP", u"ACTUAL-UTC", u""};
inline constexpr TextKey FKSECTION{u"LASTSETUP", u"FKSECTION", u"XXX"};
inline constexpr TextKey LASTBAND{u"LASTSETUP", u"LASTBAND", u""};
inline constexpr TextKey LASTFREQUENCY{u"LASTSETUP", u"LASTFREQUENCY", u"14.020"};
inline constexpr TextKey LASTMODE{u"LASTSETUP", u"LASTMODE", u""};
inline constexpr TextKey LOGFILE{u"LASTSETUP", u"LOGFILE", u""};

inline constexpr PlaceKey PRCHECK{u"LASTSETUP", u"PRCHECK"};   // the cluster window
inline constexpr PlaceKey MS_VB{u"LASTSETUP", u"MS_VB"};       // the status window
inline constexpr PlaceKey CALLCHECK{u"LASTSETUP", u"CALLCHECK"};

} // namespace tev::keys::lastsetup
