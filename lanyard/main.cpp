// lanyard: the shared-folder station network beside the host: moves the
// host's, the cluster window's and the talk window's files between the
// stations' boxes, keeps the list of stations online, sets a slave's clock
// to the master's, and ends when the host's window is gone.
#include "common/stationfiles.h"
#include "common/ui/gui.h"
#include "lanyard/ui/netwindow.h"

#include "common/folders.h"
#include "common/messagebox.h"
#include "common/platform/signals.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    tev::startGuiProgram(QStringLiteral("lanyard"));
    const tev::StationFiles files(QApplication::arguments());
    // One lanyard a station: a second one would move every file twice.
    const auto lock = tev::lockStationProgram(files.folders, QStringLiteral("lanyard"));
    if (!lock) {
        tev::Message_Box(QStringLiteral("lanyard already runs for this station (%1).").arg(files.folders.ProgramPath),
                         QStringLiteral("Network TevLog"));
        return 0;
    }
    tev::lanyard::NetWindow window(files.folders, files.profile);
    window.show();
    // SIGTERM and SIGINT take the close path: the pass in progress ends, the
    // status and outgoing files go to the master, the window's place is kept.
    tev::platform::onTerminationSignals([&window] { window.close(); });
    return app.exec();
}
