// sidecar: the station's tool windows, started by the host in its folder.
#include "common/platform/signals.h"
#include "common/stationfiles.h"
#include "common/ui/gui.h"
#include "sidecar/core/commandwindow.h"
#include "sidecar/core/stationwindows.h"
#include "sidecar/evaluatecli.h"
#include "sidecar/startup.h"

#include <QApplication>

#include <string_view>

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--evaluate") {
            QCoreApplication app(argc, argv);
            return tev::evaluateFromCommandLine(QCoreApplication::arguments());
        }
    }
    QApplication app(argc, argv);
    tev::startGuiProgram(QStringLiteral("sidecar"));
    const tev::StationFiles files(QApplication::arguments());

    tev::Station station(files.folders, files.profile);
    tev::StationWindows ui(station);   // declared after the station: gone before it
    const auto commandWindow = tev::Main(ui);
    if (!commandWindow)
        return 1;
    // No window left: the process ends once the running handler returns.
    QObject::connect(commandWindow.get(), &tev::CommandWindow::closed, &app, [] { QCoreApplication::exit(0); },
                     Qt::QueuedConnection);
    // SIGTERM and SIGINT end sidecar the way the host's end command does, so
    // the running mark and the windows' places are written.
    tev::platform::onTerminationSignals([&ui] { ui.Program_Ending = true; });
    return app.exec();
}
