/*
 * Sets up a station program's folders and profile, sends the program's warnings to a log beside
 * its lock, and takes the per-program lock that keeps a second copy from running on one station
 * folder.
 */
#include "common/stationfiles.h"

#include "common/logging.h"

#include <QCoreApplication>
#include <QDir>

namespace tev {

StationFiles::StationFiles(const QStringList &arguments)
    : folders(ProgramFolders::fromArguments(arguments)), profile(folders)
{
    // The profile becomes the process's profile before anything reads it, and from then on it is
    // checked once for each pass of the event loop.
    setProcessProfile(&profile);
    Profile::followEventLoop();
    // The program's warnings beside its lock, for the operator after the contest.
    if (const QString program = QCoreApplication::applicationName(); !program.isEmpty()) {
        QDir().mkpath(folders.TempPath);
        keepProgramLog(folders.TempPath + program + QStringLiteral(".log"));
    }
}

std::unique_ptr<QLockFile> lockStationProgram(const ProgramFolders &folders, const QString &program)
{
    QDir().mkpath(folders.TempPath);
    auto lock = std::make_unique<QLockFile>(folders.TempPath + program + QStringLiteral(".lock"));
    lock->setStaleLockTime(0);
    // tryLock(0) returns at once without waiting; on failure the lock object is dropped and
    // nullptr tells the caller that another program holds it.
    return lock->tryLock(0) ? std::move(lock) : nullptr;
}

} // namespace tev
