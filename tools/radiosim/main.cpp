// radiosim: a simulated transceiver on a pseudo-terminal, for the demo and
// the tests. It prints "pty <path>" (and links --link PATH to it), answers
// the CAT commands of its family, and reports what it is told to do.
//
//   radiosim [--family kenwood] [--address 5E] [--link PATH] [--hertz 14025300] [--mode USB] [--echo]
//
// Standard input takes "silent", "talk", "dial HERTZ", "band HERTZ MODE" (a
// band key: frequency and mode at once), "noise" (random bytes on the line
// three times a second, again to stop), "state" and "quit";
// SIGUSR1 switches between silent and talking, SIGTERM ends it.
#include "tools/common/cli.h"
#include "tools/common/pty.h"
#include "tools/common/stdinlines.h"
#include "tools/radiosim/simradio.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A self-pipe made with socketpair before the handlers are installed: the handler writes the
// signal number into [1], and the event loop reads it from [0].
int g_signals[2] = {-1, -1};

void onSignal(int number)
{
    // Only write is called in the handler, because it may run between any two instructions of the
    // loop; every signal number handled here fits in a char.
    const char c = char(number);
    [[maybe_unused]] const auto n = ::write(g_signals[1], &c, 1);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const QString family = argument(args, "--family", QStringLiteral("kenwood"));
    // The address is parsed as hex, so "5E" gives 0x5E and invalid text gives 0; only the icom
    // family uses it.
    auto radio = radiosim::makeSimRadio(family, quint8(argument(args, "--address", QStringLiteral("5E")).toUInt(nullptr, 16)));
    if (!radio) {
        std::fprintf(stderr, "radiosim: no family %s (one of: %s)\n", qPrintable(family), radiosim::simFamilies());
        return 2;
    }
    radio->state.hertz[0] = argument(args, "--hertz", QStringLiteral("14025300")).toLongLong();
    // Without --mode, the radio keeps the mode it starts with.
    radio->state.mode = argument(args, "--mode", radio->state.mode);

    PseudoTerminal pty;
    if (!pty.open(argument(args, "--link", QString()))) {
        std::perror("radiosim: pseudo-terminal");
        return 1;
    }
    const int master = pty.master;

    bool silent = false;
    const bool echo = args.contains(QStringLiteral("--echo"));   // print every byte received
    // Persists across reads so that a command split over two reads is completed; each feed removes
    // what it has consumed.
    QByteArray input;
    auto report = [&] {
        const radiosim::RadioState &s = radio->state;
        // Prints the current frequency, the mode, the selected VFO's letter and the frequency of
        // the other VFO.
        say(QStringLiteral("state %1 %2 %3 %4").arg(s.current()).arg(s.mode).arg(QChar(s.vfo ? u'B' : u'A')).arg(s.hertz[1 - s.vfo]));
    };
    QSocketNotifier port(master, QSocketNotifier::Read);
    QObject::connect(&port, &QSocketNotifier::activated, [&] {
        char buffer[512];
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        // The read comes before the silent check, so the port is drained and the notifier does not
        // fire again; while silent, the bytes are simply dropped.
        if (n <= 0 || silent)
            return;
        // A copy taken so that a report is printed only when a command changed a frequency, the
        // mode or the VFO.
        const radiosim::RadioState before = radio->state;
        if (echo)
            say(QStringLiteral("got %1").arg(QString::fromLatin1(QByteArray(buffer, int(n)).toHex())));
        input.append(buffer, n);
        const QByteArray answer = radio->feed(input);
        if (!answer.isEmpty())
            [[maybe_unused]] const auto w = ::write(master, answer.constData(), size_t(answer.size()));
        const radiosim::RadioState &after = radio->state;
        if (after.hertz[0] != before.hertz[0] || after.hertz[1] != before.hertz[1] || after.mode != before.mode
            || after.vfo != before.vfo)
            report();
    });

    auto quit = [&] { QCoreApplication::quit(); };
    QTimer noise;
    // 300 ms gives about three bursts of 16 random bytes a second.
    noise.setInterval(300);
    QObject::connect(&noise, &QTimer::timeout, [&] {
        pty.write(PseudoTerminal::noise(16));
    });
    // words is never empty, because control only calls obey with a non-blank line.
    auto obey = [&](const QStringList &words) {
        if (words[0] == u"silent") {
            silent = true;
            say(QStringLiteral("silent"));
        } else if (words[0] == u"talk") {
            silent = false;
            say(QStringLiteral("talking"));
        } else if (words[0] == u"dial" && words.size() > 1) {
            // Changes the selected VFO as the knob would, then writes whatever the radio announces
            // unasked; the result may be empty.
            radio->state.hertz[radio->state.vfo] = words[1].toLongLong();
            const QByteArray news = radio->dialTurned();
            if (!news.isEmpty() && !silent)
                [[maybe_unused]] const auto w = ::write(master, news.constData(), size_t(news.size()));
            report();
        } else if (words[0] == u"band" && words.size() > 2) {
            radio->state.hertz[radio->state.vfo] = words[1].toLongLong();
            radio->state.mode = words[2];
            const QByteArray news = radio->bandKeyPressed();
            if (!news.isEmpty() && !silent)
                [[maybe_unused]] const auto w = ::write(master, news.constData(), size_t(news.size()));
            report();
        } else if (words[0] == u"noise") {
            // The same command starts and stops the noise.
            noise.isActive() ? noise.stop() : noise.start();
            say(noise.isActive() ? QStringLiteral("noise") : QStringLiteral("quiet"));
        } else if (words[0] == u"state") {
            report();
        } else if (words[0] == u"quit") {
            quit();
        }
    };
    StdinLines control([&](const QString &line) {
        // simplified collapses runs of whitespace, so splitting on a single space gives clean
        // words.
        const QString words = line.simplified();
        if (!words.isEmpty())
            obey(words.split(u' '));
    });

    ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signals);
    QSocketNotifier signals(g_signals[0], QSocketNotifier::Read);
    QObject::connect(&signals, &QSocketNotifier::activated, [&] {
        char c = 0;
        [[maybe_unused]] const auto n = ::read(g_signals[0], &c, 1);
        // SIGUSR1 toggles silence; SIGTERM and SIGINT both end the event loop.
        if (c == SIGUSR1) {
            silent = !silent;
            say(silent ? QStringLiteral("silent") : QStringLiteral("talking"));
        } else {
            quit();
        }
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    ::sigemptyset(&action.sa_mask);
    // Calls that a signal interrupts restart instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGUSR1, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);

    return QCoreApplication::exec();
}
