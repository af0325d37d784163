// sidecar: the station's tool windows, started by the host in its folder.
#include "common/folders.h"
#include "common/profile.h"
#include "common/ui/gui.h"
#include "sidecar/core/commandwindow.h"
#include "sidecar/core/stationwindows.h"
#include "sidecar/evaluatecli.h"
#include "sidecar/startup.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(g_signalPipe[1], &c, 1);
}

// SIGTERM and SIGINT end sidecar the way the host's end command does, so the
// running mark and the windows' places are written.
void endOnSignals(tev::StationWindows &ui)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [&ui] {
        char buffer[16];
        [[maybe_unused]] const auto n = ::read(g_signalPipe[0], buffer, sizeof buffer);
        ui.Program_Ending = true;
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    ::sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--evaluate") {
            QCoreApplication app(argc, argv);
            return tev::evaluateFromCommandLine(QCoreApplication::arguments());
        }
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("sidecar"));
    QApplication::setQuitOnLastWindowClosed(false);
    tev::installGuiMessageBoxes();

    const tev::ProgramFolders folders = tev::ProgramFolders::fromArguments(QApplication::arguments());
    const tev::Profile profile(folders);
    tev::setProcessProfile(&profile);
    tev::Profile::followEventLoop();

    tev::Station station(folders, profile);
    tev::StationWindows ui(station);   // declared after the station: gone before it
    const auto commandWindow = tev::Main(ui);
    if (!commandWindow)
        return 1;
    // No window left: the process ends once the running handler returns.
    QObject::connect(commandWindow.get(), &tev::CommandWindow::closed, &app, [] { QCoreApplication::exit(0); },
                     Qt::QueuedConnection);
    endOnSignals(ui);
    return app.exec();
}
