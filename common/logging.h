#pragma once
// The diagnostic trail: one logging category per subsystem, warnings on by
// default, the rest off. Turn more on with QT_LOGGING_RULES, for example
// QT_LOGGING_RULES="tev.*.debug=true" (see the README).
#include <QLoggingCategory>

namespace tev {

Q_DECLARE_LOGGING_CATEGORY(lcProfile)    // "tev.profile": INI files, their lock and replace
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)   // "tev.platform": window bus, ports, the host's handle
Q_DECLARE_LOGGING_CATEGORY(lcTrx)        // "tev.trx": the transceiver link
Q_DECLARE_LOGGING_CATEGORY(lcCluster)    // "tev.cluster": spot sources, network files, the SO2R copy
Q_DECLARE_LOGGING_CATEGORY(lcSpots)      // "tev.spots": band files and spot processing
Q_DECLARE_LOGGING_CATEGORY(lcWindows)    // "tev.windows": start-up, supervision, windows
Q_DECLARE_LOGGING_CATEGORY(lcNet)        // "tev.net": skyrelay's links, messages and QSOs

} // namespace tev
