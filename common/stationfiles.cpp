#include "common/stationfiles.h"

namespace tev {

StationFiles::StationFiles(const QStringList &arguments)
    : folders(ProgramFolders::fromArguments(arguments)), profile(folders)
{
    setProcessProfile(&profile);
    Profile::followEventLoop();
}

} // namespace tev
