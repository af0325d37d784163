#pragma once
#include <QString>

namespace hostsim {

// What the host writes while it logs: from the station's current log
// (LASTSETUP/LOGFILE in Log/), the worked files in Temp: ".cal" (worked
// calls in log order), ".ban" (their band markers, line by line), ".dxc"
// (sections DXCC and CALLARRAY), ".cqz" (section CQZONE) and ".wpx" (section
// WPX). Country, zone and prefix come from the QSO's columns; the call area
// (and anything a QSO leaves empty) from the callsign evaluation on the
// station's country files. Returns an error text, empty on success.
QString rebuildWorkedFiles(const QString &stationFolder, int *qsoCount = nullptr);

// What the host writes into a QSO's columns when it logs one: the
// continent, CQ and ITU zones and country from the callsign evaluation on
// the station's country files, written over those of every QSO of the
// current log (a received exchange that was the old CQ zone follows it).
// Returns an error text, empty on success; changed counts the QSOs whose
// columns changed.
QString evaluateLog(const QString &stationFolder, int *changed = nullptr);

// The host logs a QSO: a line at the end of the current log (call, band, the
// date and time now) and the worked files written again. Returns an error
// text, empty on success.
QString logQso(const QString &stationFolder, const QString &call, const QString &band);

} // namespace hostsim
