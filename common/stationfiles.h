#pragma once
// StationFiles — a station program's files: the program folder (--folder,
// TEVLOG_HOME or the executable's folder) and the station profile, which
// becomes the process's profile and is checked once a pass of the event loop;
// the program's warnings go to Temp/<program>.log (its application name).
#include "common/folders.h"
#include "common/profile.h"

#include <QLockFile>
#include <QStringList>

#include <memory>

namespace tev {

struct StationFiles {
    explicit StationFiles(const QStringList &arguments);
    StationFiles(const StationFiles &) = delete;
    StationFiles &operator=(const StationFiles &) = delete;

    const ProgramFolders folders;
    const Profile profile;
};

// One program of a kind for a station folder: the lock on
// Temp/<program>.lock, held while the returned object lives; nothing when
// another one holds it (the host's window key alone cannot tell: a new host
// writes its own).
std::unique_ptr<QLockFile> lockStationProgram(const ProgramFolders &folders, const QString &program);

} // namespace tev
