/*
 * Routes SIGTERM and SIGINT into the Qt event loop through a socket pair: the signal handler only
 * writes a byte, and a QSocketNotifier on the other end reads it and runs the given handler.
 */
#include "common/platform/signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace tev::platform {
namespace {

int g_signalPipe[2] = {-1, -1};

// Only write is called here, which may be used inside a signal handler; the byte's value does not
// matter.
void onSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(g_signalPipe[1], &c, 1);
}

} // namespace

void onTerminationSignals(std::function<void()> handler)
{
    // If the socket pair cannot be made, nothing is installed and both signals keep their default
    // action.
    if (g_signalPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [handler = std::move(handler)] {
        char buffer[16];
        // One read drains up to 16 pending bytes, so signals arriving close together can end in a
        // single handler call.
        [[maybe_unused]] const auto n = ::read(g_signalPipe[0], buffer, sizeof buffer);
        handler();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    ::sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

} // namespace tev::platform
