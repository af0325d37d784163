/*
 * Starts one virtual X screen and one fresh Wine prefix per test program, then runs Windows
 * programs under Wine. The constructor stops at the first failed step and leaves the reason in
 * why; the display and prefix are set through process-wide environment variables before any
 * program is run.
 */
#include "tests/winbridge/wineworld.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace testing_support {

WineWorld::WineWorld() : wine(QStandardPaths::findExecutable(QStringLiteral("wine")))
{
    // Without both Wine and tevbridge.exe, no screen is started and nothing else is prepared.
    if (wine.isEmpty() || !QFileInfo::exists(programPath(QStringLiteral("tevbridge.exe")))) {
        why = QStringLiteral("Wine or the Windows programs are not installed (scripts/install-deps)");
        return;
    }
    // With -displayfd 1, Xvfb picks a free display number and writes it to standard output;
    // -nolisten tcp keeps the display local.
    screen = std::make_unique<ProgramRun>(QStandardPaths::findExecutable(QStringLiteral("Xvfb")),
                                          QStringList{QStringLiteral("-displayfd"), QStringLiteral("1"),
                                                      QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                                      QStringLiteral("-screen"), QStringLiteral("0"),
                                                      QStringLiteral("1024x768x24")});
    // The display number ends with a newline, so seeing one means Xvfb is up; it gets 10 seconds.
    if (!screen->waitForOutput(QStringLiteral("\n"), 10000)) {
        why = QStringLiteral("Xvfb did not start");
        return;
    }
    // For example, output "99\n" trims to "99" and gives DISPLAY=":99".
    qputenv("DISPLAY", ':' + screen->output().trimmed().toLatin1());
    // The prefix lives inside this run's temporary directory, so each test program gets a new one.
    qputenv("WINEPREFIX", QFile::encodeName(dir.path() + QStringLiteral("/prefix")));
    qputenv("WINEDEBUG", "-all");
    qputenv("WINEDLLOVERRIDES", "mscoree,mshtml=");   // no installer dialogs in a new prefix
    QProcess boot;
    boot.start(wine, {QStringLiteral("wineboot"), QStringLiteral("-i")});
    // wineboot -i creates the prefix; taking more than two minutes, or a nonzero exit, counts as
    // failure.
    if (!boot.waitForFinished(120000) || boot.exitCode() != 0)
        why = QStringLiteral("the Wine prefix could not be made");
}

WineWorld &WineWorld::get()
{
    // Left to the end of the program; its wineserver ends a few seconds
    // after its last Wine process.
    static auto *w = new WineWorld;
    return *w;
}

std::unique_ptr<ProgramRun> WineWorld::run(const QString &exe, QStringList args) const
{
    // The program's path goes first, so wine gets the program and then its arguments.
    args.prepend(programPath(exe));
    return std::make_unique<ProgramRun>(wine, args);
}

} // namespace testing_support
