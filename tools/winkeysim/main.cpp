// winkeysim: a WinKeyer on a pseudo-terminal, for the demo and the tests. It
// prints "pty <path>" (and links --link PATH to it), logs every byte it gets
// ("got 00 02"), every command it understood ("cmd 02 19 speed 25"), what
// it sends back ("sent 8F") and each character as it is keyed ("keyed C"),
// answers host open with its version, the pot and status requests with their
// bytes, sends text from its buffer at the set speed (or the pot's) with a
// status byte when it starts and stops being busy, and a pot byte when the
// pot is turned.
//
//   winkeysim [--link PATH] [--pot WPM] [--buffer BYTES]
//
// Standard input takes "pot WPM" (turn the speed pot), "silent" (answer
// nothing), "talk", "garbage" (random bytes three times a second, again to
// stop), "state" and "quit".
#include "tools/common/cli.h"
#include "tools/common/pty.h"
#include "tools/common/stdinlines.h"
#include "tools/winkeysim/simwinkeyer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    winkeysim::SimWinKeyer keyer(argument(args, "--buffer", QStringLiteral("128")).toInt());
    keyer.turnPot(argument(args, "--pot", QStringLiteral("20")).toInt());
    PseudoTerminal pty;
    if (!pty.open(argument(args, "--link", QString()))) {
        std::perror("winkeysim: pseudo-terminal");
        return 1;
    }
    bool silent = false;
    auto send = [&](const QByteArray &bytes) {
        if (bytes.isEmpty() || silent)
            return;
        pty.write(bytes);
        say(QStringLiteral("sent %1").arg(QString::fromLatin1(bytes.toHex(' ')).toUpper()));
    };
    pty.onBytes([&](const QByteArray &bytes) {
        say(QStringLiteral("got %1").arg(QString::fromLatin1(bytes.toHex(' ')).toUpper()));
        if (silent)
            return;
        send(keyer.feed(bytes));
        say(keyer.takeLines());
    });
    // The keyer sends its buffer in real time.
    QElapsedTimer clock;
    clock.start();
    QTimer drain;
    drain.setInterval(10);
    QObject::connect(&drain, &QTimer::timeout, [&] {
        send(keyer.advance(clock.restart()));
        say(keyer.takeLines());
    });
    drain.start();
    QTimer garbage;
    garbage.setInterval(300);
    QObject::connect(&garbage, &QTimer::timeout, [&] {
        send(PseudoTerminal::noise(8));
    });
    StdinLines control([&](const QString &line) {
        const QStringList w = line.simplified().split(u' ', Qt::SkipEmptyParts);
        if (w.isEmpty())
            return;
        if (w[0] == u"pot" && w.size() > 1) {
            send(keyer.turnPot(w[1].toInt()));
            say(QStringLiteral("pot %1").arg(w[1].toInt()));
        } else if (w[0] == u"silent") {
            silent = true;
            say(QStringLiteral("silent"));
        } else if (w[0] == u"talk") {
            silent = false;
            say(QStringLiteral("talking"));
        } else if (w[0] == u"garbage") {
            garbage.isActive() ? garbage.stop() : garbage.start();
            say(garbage.isActive() ? QStringLiteral("garbage") : QStringLiteral("clean"));
        } else if (w[0] == u"state") {
            const winkeysim::KeyerState &s = keyer.state();
            say(QStringLiteral("state host %1 speed %2 pot %3 ptt %4 lost %5 buffer %6")
                    .arg(s.hostOpen).arg(s.speed).arg(s.potWpm).arg(s.ptt).arg(s.lost).arg(QString::fromLatin1(s.buffer)));
        } else if (w[0] == u"quit") {
            QCoreApplication::quit();
        }
    });
    return QCoreApplication::exec();
}
