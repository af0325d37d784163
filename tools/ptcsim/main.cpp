// ptcsim: a PTC-II multimode controller in terminal mode on a
// pseudo-terminal, for the demo and the tests. It prints "pty <path>" (and
// links --link PATH to it), "cmd <text>" for every command, "transmit" and
// "receive" when it switches, "sent <hex>" for each character it keys; what
// it transmits comes back as received text, and another station calls CQ
// now and then (--cq CALL, every --every seconds).
//
//   ptcsim [--link PATH] [--cq CALL] [--every 8]
//
// Standard input takes "air TEXT" (a station sends TEXT, Latin-1 letters
// included), "noise" (random bytes three times a second, again to stop),
// "silent" (the controller sends nothing more: powered off, a cable pulled;
// "talk" ends it), "quit".
#include "tools/common/cli.h"
#include "tools/common/pty.h"
#include "tools/common/stdinlines.h"
#include "tools/ptcsim/simptc.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    ptcsim::SimPtc ptc;
    PseudoTerminal pty;
    if (!pty.open(argument(args, "--link", QString()))) {
        std::perror("ptcsim: pseudo-terminal");
        return 1;
    }
    bool silent = false;
    auto send = [&](const QByteArray &bytes) {
        if (!silent && !bytes.isEmpty())
            pty.write(bytes);
    };
    pty.onBytes([&](const QByteArray &bytes) {
        send(ptc.feed(bytes));
        say(ptc.takeLines());
    });
    QElapsedTimer clock;
    clock.start();
    QTimer air;
    air.setInterval(20);
    QObject::connect(&air, &QTimer::timeout, [&] {
        send(ptc.advance(clock.restart()));
        say(ptc.takeLines());
    });
    air.start();
    const QString cq = argument(args, "--cq", QString());
    QTimer caller;
    caller.setInterval(std::max(1, argument(args, "--every", QStringLiteral("8")).toInt()) * 1000);
    QObject::connect(&caller, &QTimer::timeout, [&] {
        if (!ptc.transmitting())
            ptc.onAir(QStringLiteral("\rCQ CQ CQ DE %1 %1 %1 PSE K\r").arg(cq).toLatin1());
    });
    if (!cq.isEmpty())
        caller.start();
    QTimer noise;
    noise.setInterval(300);
    QObject::connect(&noise, &QTimer::timeout, [&] {
        send(PseudoTerminal::noise(16));
    });
    StdinLines control([&](const QString &line) {
        if (line.startsWith(u"air ")) {
            ptc.onAir(line.mid(4).toLatin1() + '\r');
        } else if (line.trimmed() == u"noise") {
            noise.isActive() ? noise.stop() : noise.start();
            say(noise.isActive() ? QStringLiteral("noise") : QStringLiteral("quiet"));
        } else if (line.trimmed() == u"silent" || line.trimmed() == u"talk") {
            silent = line.trimmed() == u"silent";
            say(silent ? QStringLiteral("silent") : QStringLiteral("talking"));
        } else if (line.trimmed() == u"quit") {
            QCoreApplication::quit();
        }
    });
    return QCoreApplication::exec();
}
