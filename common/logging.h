#pragma once
// The diagnostic trail: one logging category per subsystem, warnings on by
// default, the rest off. Turn more on with QT_LOGGING_RULES, for example
// QT_LOGGING_RULES="tev.*.debug=true" (see the README). A program with a
// station keeps its warnings in Temp/<program>.log as well, for the
// operator to read after the contest.
#include <QLoggingCategory>

namespace tev {

Q_DECLARE_LOGGING_CATEGORY(lcProfile)    // "tev.profile": INI files, their lock and replace
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)   // "tev.platform": window bus, ports, the host's handle
Q_DECLARE_LOGGING_CATEGORY(lcTrx)        // "tev.trx": the transceiver link
Q_DECLARE_LOGGING_CATEGORY(lcCluster)    // "tev.cluster": spot sources, network files, the SO2R copy
Q_DECLARE_LOGGING_CATEGORY(lcSpots)      // "tev.spots": band files and spot processing
Q_DECLARE_LOGGING_CATEGORY(lcWindows)    // "tev.windows": start-up, supervision, windows
Q_DECLARE_LOGGING_CATEGORY(lcNet)        // "tev.net": skyrelay's links, messages and QSOs
Q_DECLARE_LOGGING_CATEGORY(lcKeyer)      // "tev.keyer": cwpilot's keyer, its port and real time
Q_DECLARE_LOGGING_CATEGORY(lcLanyard)    // "tev.lanyard": the shared-folder network's files and boxes
Q_DECLARE_LOGGING_CATEGORY(lcFreshen)    // "tev.freshen": the updater's list, downloads and copies

// Warnings and worse also go, with the time (UTC) and the category, to the
// file at path (never through a link planted there); past limit bytes it
// moves to path.1 and starts again. Standard error keeps them too. An empty
// path ends the file's part.
void keepProgramLog(const QString &path, qint64 limit = 1 << 20);

} // namespace tev
