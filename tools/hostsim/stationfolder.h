#pragma once
#include <QString>

namespace hostsim {

// Copies the demo station (language file, contest files, TEVLOG.INI ...)
// into folder and creates the standard sub-folders. Files already there are
// replaced. Returns an error text, empty on success.
QString initStation(const QString &folder, const QString &demoFolder);

QString defaultDemoFolder();

} // namespace hostsim
