#include "common/stationfiles.h"

#include <QDir>

namespace tev {

StationFiles::StationFiles(const QStringList &arguments)
    : folders(ProgramFolders::fromArguments(arguments)), profile(folders)
{
    setProcessProfile(&profile);
    Profile::followEventLoop();
}

std::unique_ptr<QLockFile> lockStationProgram(const ProgramFolders &folders, const QString &program)
{
    QDir().mkpath(folders.TempPath);
    auto lock = std::make_unique<QLockFile>(folders.TempPath + program + QStringLiteral(".lock"));
    lock->setStaleLockTime(0);
    return lock->tryLock(0) ? std::move(lock) : nullptr;
}

} // namespace tev
