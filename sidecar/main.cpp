// sidecar: the station's tool windows, started by the host in its folder.
#include "common/platform/signals.h"
#include "common/stationfiles.h"
#include "common/ui/gui.h"
#include "sidecar/core/commandwindow.h"
#include "sidecar/core/stationwindows.h"
#include "sidecar/evaluatecli.h"
#include "sidecar/exports/link/eqslupload.h"
#include "sidecar/startup.h"

#include <QApplication>

#include <iostream>
#include <string>
#include <string_view>

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--evaluate") {
            QCoreApplication app(argc, argv);
            return tev::evaluateFromCommandLine(QCoreApplication::arguments());
        }
        // The online logger's password into the desktop's secret store, read
        // from standard input (never from the command line, where others see it).
        if (std::string_view(argv[i]) == "--store-eqsl-password" && i + 1 < argc) {
            QCoreApplication app(argc, argv);
            std::string password;
            std::getline(std::cin, password);
            int code = 1;
            tev::EqslUpload::storePassword(QString::fromLocal8Bit(argv[i + 1]), QString::fromStdString(password),
                                           [&code](const QString &error) {
                                               if (!error.isEmpty())
                                                   std::cerr << "sidecar: the secret store refused: " << error.toStdString()
                                                             << " (the host's ONLINELOGGING/PASSWORD is used)\n";
                                               code = error.isEmpty() ? 0 : 1;
                                               QCoreApplication::exit(code);
                                           });
            return app.exec();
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
