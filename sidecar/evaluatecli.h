#pragma once
#include <QStringList>

namespace tev {

// sidecar --folder DIR --evaluate CALL...: what sidecar makes of callsigns
// with the station's country files and log, one line each, for an operator
// who wants to know why a spot shows as it does. Returns the exit code.
int evaluateFromCommandLine(const QStringList &arguments);

} // namespace tev
