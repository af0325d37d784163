// freshen: the updater of the host's installation. Fetches the signed update
// list from the product's update server and either offers the new version's
// setup or brings the listed files into the program's folders, each checked
// against the list.
//
//   freshen [--folder DIR] [--start]      --start presses "Update Start" at once
#include "common/platform/signals.h"
#include "common/stationfiles.h"
#include "common/ui/gui.h"
#include "freshen/ui/mainwindow.h"
#include "freshen/updater.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    tev::startGuiProgram(QStringLiteral("freshen"));
    const tev::StationFiles files(QApplication::arguments());
    tev::freshen::Freshen run(files.folders);
    tev::freshen::MainWindow window(run);
    // Every run ends the program; closing the window before the start too.
    QObject::connect(&run, &tev::freshen::Freshen::finished, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    QObject::connect(&window, &tev::freshen::MainWindow::closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    window.show();
    // SIGTERM and SIGINT end the program when the step in progress is done
    // (a copy pass runs to its end; one ended harder is completed by the
    // next run from its journal).
    tev::platform::onTerminationSignals([] { QCoreApplication::quit(); });
    if (QApplication::arguments().contains(QStringLiteral("--start")))
        QTimer::singleShot(0, window.startButton(), &QAbstractButton::click);
    return app.exec();
}
