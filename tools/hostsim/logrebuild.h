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

} // namespace hostsim
