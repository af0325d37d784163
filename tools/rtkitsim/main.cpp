// rtkitsim: a stand-in for RealtimeKit (rtkit) on the bus that
// DBUS_SYSTEM_BUS_ADDRESS names, for tests: the real one needs a login
// session. It owns org.freedesktop.RealtimeKit1 and answers as rtkit's
// interface describes it: the properties MaxRealtimePriority (default 20),
// MinNiceLevel and RTTimeUSecMax (default 200000), and MakeThreadRealtime
// (thread, priority) for the calling process's own thread: refused above
// the maximum priority, for a thread not of the caller, or when the
// caller's RLIMIT_RTTIME is not set at or below RTTimeUSecMax; else the
// thread gets SCHED_RR with SCHED_RESET_ON_FORK at that priority. It prints
// "ready", then "granted thread T of process P priority N" or
// "refused ...: why" for each request.
//
//   rtkitsim [--max-priority N] [--rttime-max US]
#include "tools/common/cli.h"
#include "tools/rtkitsim/realtimekit.h"

#include <QCoreApplication>
#include <QDBusConnection>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    rtkitsim::RealtimeKit kit(argument(args, "--max-priority", QStringLiteral("20")).toInt(),
                              argument(args, "--rttime-max", QStringLiteral("200000")).toLongLong());
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected() || !bus.registerObject(QStringLiteral("/org/freedesktop/RealtimeKit1"), &kit,
                                                  QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties)
        || !bus.registerService(QStringLiteral("org.freedesktop.RealtimeKit1"))) {
        std::fprintf(stderr, "rtkitsim: no system bus, or the name is taken: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    say(QStringLiteral("ready"));
    return QCoreApplication::exec();
}
