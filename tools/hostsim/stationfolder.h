#pragma once
#include <QString>

namespace hostsim {

// Copies the demo station (language file, contest files, TEVLOG.INI ...)
// into folder and creates the standard sub-folders. Files already there are
// replaced. Returns an error text, empty on success.
QString initStation(const QString &folder, const QString &demoFolder);

QString defaultDemoFolder();

// The master file of known active calls the host keeps in the program
// folder ("master.dat", one call per line) from a MASTER.SCP list (comment
// lines "#" left out). Returns an error text, empty on success.
QString writeMasterFile(const QString &folder, const QString &masterScp, int *calls = nullptr);

} // namespace hostsim
