// cwpilot: its program logic arrives in a later step; for now it only finds its
// folder and says so, so that the host can already start it.
#include "common/folders.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const tev::ProgramFolders folders = tev::ProgramFolders::fromArguments(QCoreApplication::arguments());
    std::fprintf(stderr, "cwpilot: program folder %s; nothing to do yet\n", qPrintable(folders.ProgramPath));
    return 0;
}
