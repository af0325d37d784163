#pragma once
// StationFiles — a station program's files: the program folder (--folder,
// TEVLOG_HOME or the executable's folder) and the station profile, which
// becomes the process's profile and is checked once a pass of the event loop.
#include "common/folders.h"
#include "common/profile.h"

#include <QStringList>

namespace tev {

struct StationFiles {
    explicit StationFiles(const QStringList &arguments);
    StationFiles(const StationFiles &) = delete;
    StationFiles &operator=(const StationFiles &) = delete;

    const ProgramFolders folders;
    const Profile profile;
};

} // namespace tev
