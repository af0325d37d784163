// hostsim: the host stand-in. It does for the companions what the host does
// (a "TevLog" window, MAIN-HWND, starting sidecar, commands, INI keys), so
// they can be run, shown and tested without the host.
#include "common/folders.h"
#include "common/platform/windowbus.h"
#include "common/profile.h"
#include "common/ui/gui.h"
#include "sidecar/callsign/frequency.h"
#include "sidecar/spots/spotfiles.h"
#include "tools/hostsim/ctyimport.h"
#include "tools/hostsim/hostwindow.h"
#include "tools/hostsim/logrebuild.h"
#include "tools/hostsim/stationfolder.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QThread>

#include <cstdio>
#include <optional>

namespace {

// Printed for any unknown command or missing argument.
const char kUsage[] =
    "usage:\n"
    "  hostsim init DIR [DEMO]            lay out a station folder from the demo station\n"
    "  hostsim run DIR [--no-sidecar] [--sidecar PROGRAM]\n"
    "                                     be the host: window TevLog, MAIN-HWND, start sidecar\n"
    "  hostsim post TITLE MSG WPARAM [LPARAM]\n"
    "                                     post a window message (2053 14 opens band map 1)\n"
    "  hostsim send TITLE MSG WPARAM [LPARAM]\n"
    "                                     send a window message and wait until it is handled\n"
    "  hostsim cw TITLE MSG TEXT          send TEXT a character at a time (2041: to a WinKeyer,\n"
    "                                     2029: on the parallel port, 2032: on DTR), each handled first\n"
    "  hostsim ini FILE SECTION KEY [VALUE]\n"
    "                                     read, or write, one key of a profile file\n"
    "  hostsim wait FILE SECTION KEY VALUE [SECONDS]\n"
    "                                     wait until a key has a value (exit 1 on time-out)\n"
    "  hostsim shot FILE                  save a screenshot of the whole screen\n"
    "  hostsim cty import CTY.DAT DIR     write the eight country files into DIR/Temp\n"
    "  hostsim log evaluate DIR           write the evaluation's country, continent and zones into the log's QSOs\n"
    "  hostsim log rebuild DIR            write the worked files of the station's log into DIR/Temp\n"
    "  hostsim spots seed DIR FILE        put the \"DX de\" lines of FILE into the band files, stamped now\n"
    "  hostsim log add DIR CALL BAND      log a QSO now and write the worked files again\n"
    "  hostsim master DIR [MASTER.SCP]    write DIR/master.dat from a MASTER.SCP call list\n"
    "  hostsim type DIR TEXT [MS]         type TEXT into the entry field (TEMP/RXCALL) key by key\n";

// Exit code 2 keeps usage errors apart from the code 1 of a command that ran and failed.
int usage()
{
    std::fputs(kUsage, stderr);
    return 2;
}

// Base 0 accepts C prefixes, so "0x805" and "2053" give the same number; text that is no number
// makes the caller print usage.
bool toNumber(const QString &text, qint64 &out)
{
    bool ok = false;
    out = text.toLongLong(&ok, 0);
    return ok;
}

// Relative paths are resolved against the current directory before anything else uses them.
QString absolute(const QString &path) { return QFileInfo(path).absoluteFilePath(); }

// By default sidecar is the program named "sidecar" beside hostsim's own executable.
// "--no-sidecar" clears it and "--sidecar PROGRAM" replaces it; a later option overrides an
// earlier one, and "--sidecar" given as the last argument is ignored.
int runHost(const QStringList &args)
{
    if (args.size() < 3)
        return usage();
    const QString folder = absolute(args[2]);
    QString sidecar = QCoreApplication::applicationDirPath() + QStringLiteral("/sidecar");
    for (qsizetype i = 3; i < args.size(); ++i) {
        if (args[i] == u"--no-sidecar")
            sidecar.clear();
        else if (args[i] == u"--sidecar" && i + 1 < args.size())
            sidecar = args[++i];
    }
    const tev::ProgramFolders folders(folder);
    const tev::Profile profile(folders);
    tev::Profile::followEventLoop();
    // The window gets the folders' ProgramPath, which it shows in its title and hands to sidecar
    // as --folder.
    hostsim::HostWindow window(profile, folders.ProgramPath, sidecar);
    if (!window.start()) {
        std::fprintf(stderr, "hostsim: another host window TevLog is open on this bus\n");
        return 1;
    }
    window.show();
    // With a sidecar, its end closes the window, closeEvent quits the event loop and exec returns;
    // without one the window stays until the operator closes it.
    if (!sidecar.isEmpty())
        QObject::connect(&window, &hostsim::HostWindow::finished, &window, [&window] { window.close(); });
    return QApplication::exec();
}

// "TITLE MSG WPARAM [LPARAM]" of post and send.
struct Message {
    QString title;
    // msg, wParam and lParam; l stays 0 when LPARAM is left out.
    qint64 msg = 0, w = 0, l = 0;
};
// args[2] is the title and args[3] to args[5] the numbers; a missing or non-numeric one gives
// nullopt and so the usage text.
std::optional<Message> messageOf(const QStringList &args)
{
    Message m;
    if (args.size() < 5 || !toNumber(args[3], m.msg) || !toNumber(args[4], m.w)
        || (args.size() > 5 && !toNumber(args[5], m.l)))
        return std::nullopt;
    m.title = args[2];
    return m;
}

int post(const QStringList &args)
{
    const auto m = messageOf(args);
    if (!m)
        return usage();
    // postMessage returns false when no window has the title; the message is not waited for.
    if (!tev::platform::postMessage(m->title, quint32(m->msg), quint64(m->w), m->l)) {
        std::fprintf(stderr, "hostsim: no window titled %s\n", qPrintable(args[2]));
        return 1;
    }
    // Posted messages are flushed before the process exits.
    tev::platform::flushPosted();
    return 0;
}

int send(const QStringList &args)
{
    const auto m = messageOf(args);
    if (!m)
        return usage();
    // sendMessage returns once the window has handled the message, and fails when none answered.
    if (!tev::platform::sendMessage(m->title, quint32(m->msg), quint64(m->w), m->l)) {
        std::fprintf(stderr, "hostsim: no window titled %s answered\n", qPrintable(args[2]));
        return 1;
    }
    return 0;
}

// As the host keys a message: each character waits until the one before has been handled.
int sendCw(const QStringList &args)
{
    qint64 msg = 0;
    if (args.size() < 5 || !toNumber(args[3], msg))
        return usage();
    // Everything after MSG is joined with single spaces, so the arguments CQ and TEST are sent as
    // "CQ TEST", one character per message with its UTF-16 code as wParam.
    for (QChar c : args.mid(4).join(u' ')) {
        // Each character waits for the one before to be handled, with 30000 as the time-out; the
        // first unanswered character ends the run with exit code 1.
        if (!tev::platform::sendMessage(args[2], quint32(msg), c.unicode(), 0, 30000)) {
            std::fprintf(stderr, "hostsim: no window titled %s answered\n", qPrintable(args[2]));
            return 1;
        }
    }
    return 0;
}

int ini(const QStringList &args)
{
    if (args.size() < 5)
        return usage();
    const QString file = absolute(args[2]);
    // Given a VALUE, the key is written and nothing printed; without one the value is printed, as
    // an empty line when the key is unset.
    if (args.size() > 5) {
        tev::Profile::writePath(file, args[3], args[4], args[5]);
        return 0;
    }
    std::printf("%s\n", tev::Profile::readPath(file, args[3], args[4], u"").toLocal8Bit().constData());
    return 0;
}

int waitFor(const QStringList &args)
{
    if (args.size() < 6)
        return usage();
    const QString file = absolute(args[2]);
    // SECONDS may be fractional; text that is not a number gives 0, so the wait ends after the
    // first poll that does not match.
    const double seconds = args.size() > 6 ? args[6].toDouble() : 10.0;
    QElapsedTimer clock;
    clock.start();
    // The file is read afresh on every pass, 50 ms apart, and an unset key compares as empty.
    while (tev::Profile::readPath(file, args[3], args[4], u"") != args[5]) {
        if (clock.elapsed() > seconds * 1000) {
            std::fprintf(stderr, "hostsim: %s %s/%s did not become \"%s\" within %g s\n", qPrintable(file),
                         qPrintable(args[3]), qPrintable(args[4]), qPrintable(args[5]), seconds);
            return 1;
        }
        QThread::msleep(50);
    }
    return 0;
}

int importCty(const QString &ctyDat, const QString &folder)
{
    QFile file(ctyDat);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "hostsim: cannot read %s\n", qPrintable(ctyDat));
        return 1;
    }
    std::vector<tev::CountryEntry> entries;
    QString error;
    QStringList rejected;
    // Rejected aliases are reported even when the parse fails, before its error.
    const bool parsed = hostsim::parseCtyDat(file.readAll(), entries, error, &rejected);
    for (const QString &line : rejected)
        std::fprintf(stderr, "hostsim: %s: %s\n", qPrintable(ctyDat), qPrintable(line));
    if (!parsed
        || !hostsim::writeCountryFiles(tev::ProgramFolders(absolute(folder)).TempPath, entries, error)) {
        std::fprintf(stderr, "hostsim: %s: %s\n", qPrintable(ctyDat), qPrintable(error));
        return 1;
    }
    // The count is of parsed entries, one per alias.
    std::printf("%zu country entries written\n", entries.size());
    return 0;
}

// A host job's end: its error on standard error (exit code 1), or what it did.
int finish(const QString &error, const QString &done)
{
    // On error, exit code 1 and the text on standard error; an empty done text prints nothing,
    // which addQso relies on.
    if (!error.isEmpty()) {
        std::fprintf(stderr, "hostsim: %s\n", qPrintable(error));
        return 1;
    }
    if (!done.isEmpty())
        std::printf("%s\n", qPrintable(done));
    return 0;
}

int rebuildLog(const QString &folder)
{
    int qsos = 0;
    // qsos stays 0 when the rebuild fails before counting.
    const QString error = hostsim::rebuildWorkedFiles(absolute(folder), &qsos);
    return finish(error, QStringLiteral("%1 QSOs, worked files written").arg(qsos));
}

int evaluateLog(const QString &folder)
{
    int changed = 0;
    const QString error = hostsim::evaluateLog(absolute(folder), &changed);
    return finish(error, QStringLiteral("%1 QSOs given the evaluation's columns").arg(changed));
}

int seedSpots(const QString &folder, const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "hostsim: cannot read %s\n", qPrintable(file));
        return 1;
    }
    const tev::ProgramFolders folders(absolute(folder));
    const tev::Profile profile(folders);
    const QTime now = QDateTime::currentDateTimeUtc().time();
    int stored = 0, index = 0;
    for (const QByteArray &raw : in.readAll().split('\n')) {
        // Bytes are read as Latin-1 and trimmed, so CR LF ends do no harm.
        const QString line = QString::fromLatin1(raw).trimmed();
        // The band comes from the frequency in the spot line; a line without a band ("XXX") is
        // skipped, like one under 40 characters.
        const QString band = tev::Band_From_Frequency(tev::spots::frequency(line));
        if (line.size() < 40 || band == u"XXX")
            continue;
        // Spread the spots over the last half hour, the newest first.
        const QTime at = now.addSecs(-60 * ((index++ * 7) % 31));
        // The line is cut or padded to 70 characters and the time added as HHMMZ, for example
        // "1432Z". The minutes back run 0, 7, 14, 21, 28, then 4 (35 mod 31), so each stays within
        // 0 to 30.
        const QString stamped = line.leftJustified(70, u' ', true)
            + QStringLiteral("%1%2Z").arg(at.hour(), 2, 10, QLatin1Char('0')).arg(at.minute(), 2, 10, QLatin1Char('0'));
        // Each stamped line goes to storeSpot with its band.
        tev::spots::storeSpot(profile, band, stamped);
        ++stored;
    }
    std::printf("%d spots stored\n", stored);
    return 0;
}

int addQso(const QString &folder, const QString &call, const QString &band)
{
    // The call is upper-cased before logging; the band is written as given.
    return finish(hostsim::logQso(absolute(folder), call.toUpper(), band), {});
}

int master(const QStringList &args)
{
    if (args.size() < 3)
        return usage();
    // Without a MASTER.SCP argument, the Debian copy is read.
    const QString scp = args.size() > 3 ? args[3] : QStringLiteral("/usr/share/hamradio-files/MASTER.SCP");
    int calls = 0;
    // writeMasterFile writes master.dat into the station folder and counts its calls.
    const QString error = hostsim::writeMasterFile(absolute(args[2]), scp, &calls);
    return finish(error, QStringLiteral("%1 calls in master.dat").arg(calls));
}

// The operator types: the entry field grows by one key at a time.
int typeEntry(const QStringList &args)
{
    if (args.size() < 4)
        return usage();
    // MS defaults to 150; a non-number gives 0, and negatives are clamped to 0 below.
    const int pause = args.size() > 4 ? args[4].toInt() : 150;
    const tev::ProgramFolders folders(absolute(args[2]));
    const tev::Profile profile(folders);
    const QString text = args[3];
    // "DL1ABC" is written as "D", "DL", "DL1" and so on, one prefix per pause, as key presses
    // would grow the field.
    for (qsizetype n = 1; n <= text.size(); ++n) {
        profile.write(u"TEMP", u"RXCALL", text.left(n));
        QThread::msleep(std::max(0, pause));
    }
    return 0;
}

int shot(const QStringList &args)
{
    if (args.size() < 3)
        return usage();
    // grabWindow(0) takes the whole primary screen; no screen or a failed save gives exit code 1.
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen || !screen->grabWindow(0).save(args[2])) {
        std::fprintf(stderr, "hostsim: no screenshot saved to %s\n", qPrintable(args[2]));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Arguments are decoded with the local 8-bit codec so file names and text keep their
    // characters.
    QStringList raw;
    for (int i = 0; i < argc; ++i)
        raw.append(QString::fromLocal8Bit(argv[i]));
    const QString command = raw.size() > 1 ? raw[1] : QString();

    // Only run and shot build a QApplication, since they need widgets or a screen; every other
    // command runs on a QCoreApplication.
    if (command == u"run" || command == u"shot") {
        QApplication app(argc, argv);
        tev::startGuiProgram(QStringLiteral("hostsim"));
        return command == u"run" ? runHost(raw) : shot(raw);
    }
    QCoreApplication app(argc, argv);
    if (command == u"init") {
        if (raw.size() < 3)
            return usage();
        // Without DEMO, the default demo folder is used.
        const QString error = hostsim::initStation(absolute(raw[2]), raw.size() > 3 ? raw[3] : hostsim::defaultDemoFolder());
        if (!error.isEmpty()) {
            std::fprintf(stderr, "hostsim: %s\n", qPrintable(error));
            return 1;
        }
        return 0;
    }
    // Each log, cty and spots subcommand checks its own argument count; one with too few arguments
    // falls through to usage.
    if (command == u"cty" && raw.size() >= 5 && raw[2] == u"import")
        return importCty(raw[3], raw[4]);
    if (command == u"log" && raw.size() >= 4 && raw[2] == u"evaluate")
        return evaluateLog(raw[3]);
    if (command == u"log" && raw.size() >= 4 && raw[2] == u"rebuild")
        return rebuildLog(raw[3]);
    if (command == u"spots" && raw.size() >= 5 && raw[2] == u"seed")
        return seedSpots(raw[3], raw[4]);
    if (command == u"log" && raw.size() >= 6 && raw[2] == u"add")
        return addQso(raw[3], raw[4], raw[5]);
    if (command == u"master")
        return master(raw);
    if (command == u"type")
        return typeEntry(raw);
    if (command == u"post")
        return post(raw);
    if (command == u"send")
        return send(raw);
    if (command == u"cw")
        return sendCw(raw);
    if (command == u"ini")
        return ini(raw);
    if (command == u"wait")
        return waitFor(raw);
    return usage();
}
