// The command window in-process: commands, the supervision tick's steps
// (one tick at a time, without waiting for the timer).
#include "common/folders.h"
#include "common/messagebox.h"
#include "common/platform/windowbus.h"
#include "common/profile.h"
#include "common/utilities.h"
#include "sidecar/core/commandwindow.h"
#include "sidecar/core/stationwindows.h"
#include "tests/harness/harness.h"

#include <QCloseEvent>
#include <QFile>
#include <QWidget>

#include <gtest/gtest.h>

using namespace tev;
using testing_support::TempStation;
using testing_support::waitUntil;

namespace {

// A station whose tool windows are plain widgets that count how often they
// were built, and a command window on the test's private bus.
struct Fixture {
    TempStation folder;
    Station station{folder.folders(), folder.profile()};
    StationWindows ui{station};
    // The false here makes the copy that follows the host's minimise and restore;
    // SecondRadioWindow builds it with true and gets another title and no following. Members are
    // built in declaration order, so folder, station and ui must stay above it.
    CommandWindow window{ui, false};
    // Counts factory calls per window name, so a test can tell a window shown again from one built
    // anew.
    std::map<QString, int> built;

    Fixture()
    {
        for (const QString name : {"BandMap", "BandMap2", "CallCheck", "ZoneCheck", "MultiWin", "MultiWinSetup",
                                   "Tevdigi", "PR_Form", "eqsl"})
            ui.windows.registerWindow(name, [this, name] {
                // Counted before construction, so every call is recorded.
                ++built[name];
                auto *w = new QWidget;
                w->setObjectName(name);
                return w;
            });
        // The window must be open before any post, because post() addresses it by title; opening
        // also marks SIDECARRUN as 1.
        EXPECT_TRUE(window.open());
    }
    // Sends msg with code to the command window, flushes the queue, then spins the event loop for
    // 50 ms (the predicate never holds) so the handler has run before the caller checks anything.
    void post(quint32 msg, quint64 code)
    {
        platform::postMessageUnchecked(window.title(), msg, code);
        platform::flushPosted();
        waitUntil([] { return false; }, 50);   // let it arrive
    }
    // Reads a key from the temporary station's ini through its folder, converting the Latin-1
    // names.
    QString ini(const char *section, const char *key) { return folder.read(QString::fromLatin1(section), QString::fromLatin1(key)); }
};

TEST(Commands, OpenWindowsAndIgnoreTheRest)
{
    Fixture f;
    EXPECT_EQ(f.ini("TEMP", "SIDECARRUN"), u"1");   // marked running when the window opens

    // Message 2053 carries a command code; code 14 opens BandMap.
    f.post(2053, 14);
    ASSERT_TRUE(f.ui.windows.isOpen(u"BandMap"));
    f.ui.windows.window(u"BandMap")->hide();
    f.post(2053, 14);   // already open: only shown again
    EXPECT_EQ(f.built["BandMap"], 1);
    EXPECT_TRUE(f.ui.windows.window(u"BandMap")->isVisible());

    // Each of these three posts must do nothing: the checks below see no BandMap2 and neither flag
    // set.
    f.post(2054, 15);   // another message
    f.post(2053, 18);   // an unknown code
    // A code beyond 32 bits is not truncated into a valid command.
    f.post(2053, 1ull << 40);
    EXPECT_FALSE(f.ui.windows.isOpen(u"BandMap2"));
    EXPECT_FALSE(f.ui.Program_Ending);
    EXPECT_FALSE(f.ui.Host_Watch);

    int transceiverStarts = 0;
    // Codes without a built-in window go to commandActions; the count shows 22 ran exactly once.
    f.ui.commandActions[22] = [&] { ++transceiverStarts; };
    f.post(2053, 22);
    f.post(2053, 24);   // no action registered: nothing happens
    EXPECT_EQ(transceiverStarts, 1);

    f.post(2053, 30);
    ASSERT_TRUE(f.ui.windows.isOpen(u"Tevdigi"));
    f.post(2053, 31);
    // Closing is awaited because it need not finish within post()'s 50 ms.
    EXPECT_TRUE(waitUntil([&] { return !f.ui.windows.isOpen(u"Tevdigi"); }, 2000));
    EXPECT_EQ(f.folder.profile().readFile(u"tevdigi.ini", u"SETUP", u"ON", u""), u"0");

    // Code 3 switches on host watching and 255 marks the program as ending.
    f.post(2053, 3);
    EXPECT_TRUE(f.ui.Host_Watch);
    f.post(2053, 255);
    EXPECT_TRUE(f.ui.Program_Ending);
}

TEST(Commands, AFailingCommandShowsTheBoxAndTheNextRuns)
{
    Fixture f;
    clearRecordedBoxes();
    // The AppError carries number 76 and its text, both of which appear in the box checked below.
    f.ui.commandActions[1] = [] { throw AppError(76, QStringLiteral("Path not found")); };
    f.post(2053, 1);
    ASSERT_EQ(recordedBoxes().size(), 1);
    // The box text holds the error number and text followed by the line, and ends with the routine
    // and module names.
    EXPECT_TRUE(recordedBoxes()[0].contains(u": Err.76(Path not found) | Line:")) << recordedBoxes()[0].toStdString();
    EXPECT_TRUE(recordedBoxes()[0].endsWith(u"| Haupt | TevLog_Messages"));
    // The throw must not stop the handler: a later command still opens BandMap.
    f.post(2053, 14);
    EXPECT_TRUE(f.ui.windows.isOpen(u"BandMap"));
}

TEST(Supervision, StartCommandRunningMarkAndHostState)
{
    Fixture f;
    // Every value set here is one the single tick below must consume or turn into host state.
    f.folder.write(QStringLiteral("TEMP"), QStringLiteral("SIDECARRUN"), QStringLiteral("0"));
    f.folder.write(QStringLiteral("TEMP"), QStringLiteral("SIDECARPRGSTART"), QStringLiteral("TevLPT_Register_Keys_loeschen"));
    f.folder.write(QStringLiteral("LASTSETUP"), QStringLiteral("LASTFREQUENCY"), QString());
    f.folder.write(QStringLiteral("TEMP"), QStringLiteral("TITLESO2R"), QStringLiteral("SO2R"));
    // Together with TITLESO2R this gives the title prefix "SO2R " and SO2R_Mode.
    f.folder.write(QStringLiteral("NETWORK"), QStringLiteral("SO2R"), QStringLiteral("1"));
    f.window.Timer1_Timer();
    EXPECT_EQ(f.ini("TEMP", "SIDECARPRGSTART"), u"");
    EXPECT_EQ(f.ini("TEMP", "WINDOWS"), u"0");
    EXPECT_EQ(f.ini("TEMP", "SIDECARRUN"), u"1");
    EXPECT_TRUE(f.ui.Link_Running);
    EXPECT_FALSE(f.ui.Program_Ending);
    const HostState &h = f.station.host;
    EXPECT_EQ(h.lastBand, u"20");
    EXPECT_EQ(h.lastMode, u"CW");
    // The key exists but is empty, so its value is 0 and not the 14.02 fallback.
    EXPECT_DOUBLE_EQ(h.lastFrequency, 0.0);   // present but empty: Val("") is 0
    EXPECT_EQ(h.fkSection, u"CQWWCW");
    EXPECT_EQ(h.multiMethod, u"DXCC+CQZONE");
    EXPECT_EQ(h.ex, u"CQZONE");
    EXPECT_EQ(h.contestMode, 1);
    EXPECT_EQ(h.titlePrefix, u"SO2R ");
    EXPECT_TRUE(f.station.SO2R_Mode);

    // Unknown start commands are consumed and do nothing.
    f.folder.write(QStringLiteral("TEMP"), QStringLiteral("SIDECARPRGSTART"), QStringLiteral("anything"));
    f.window.Timer1_Timer();
    EXPECT_EQ(f.ini("TEMP", "SIDECARPRGSTART"), u"");
    EXPECT_FALSE(f.ui.Program_Ending);

    // A missing LASTFREQUENCY gives 14.02 MHz; an empty TITLESO2R a single blank.
    QFile::remove(f.folder.file(QStringLiteral("TEVLOG.INI")));
    f.window.Timer1_Timer();
    EXPECT_DOUBLE_EQ(f.station.host.lastFrequency, 14.02);
    EXPECT_EQ(f.station.host.titlePrefix, u" ");
    EXPECT_EQ(f.station.host.fkSection, u"XXX");
    EXPECT_EQ(f.station.host.contestMode, 100);
}

TEST(Supervision, WindowsTheHostSwitchedOffAreClosed)
{
    Fixture f;
    for (const char16_t *name : {u"CallCheck", u"ZoneCheck", u"MultiWin", u"MultiWinSetup", u"BandMap", u"PR_Form"})
        f.ui.windows.open(name);
    // CallCheck is switched off and ZoneCheck kept; AVAILABLEMULTION 0 closes both MultiWin and
    // MultiWinSetup; PR_Form stays.
    f.folder.write(QStringLiteral("SETUP"), QStringLiteral("CALLCHECKON"), QStringLiteral("0"));
    f.folder.write(QStringLiteral("SETUP"), QStringLiteral("ZONECHECKON"), QStringLiteral("1"));
    f.folder.write(QStringLiteral("SETUP"), QStringLiteral("AVAILABLEMULTION"), QStringLiteral("0"));
    f.folder.write(QStringLiteral("SETUP"), QStringLiteral("PRCHECKON"), QStringLiteral("1"));
    f.window.Timer1_Timer();
    EXPECT_TRUE(waitUntil([&] { return !f.ui.windows.isOpen(u"CallCheck"); }, 2000));
    EXPECT_TRUE(waitUntil([&] { return !f.ui.windows.isOpen(u"MultiWinSetup"); }, 2000));
    EXPECT_FALSE(f.ui.windows.isOpen(u"MultiWin"));
    EXPECT_TRUE(f.ui.windows.isOpen(u"ZoneCheck"));
    EXPECT_TRUE(f.ui.windows.isOpen(u"PR_Form"));
    EXPECT_TRUE(f.ui.windows.isOpen(u"BandMap"));   // band maps have no switch key
}

TEST(Supervision, WindowsFollowTheHostsMinimiseAndRestore)
{
    Fixture f;
    for (const char16_t *name : {u"BandMap", u"CallCheck"})
        f.ui.windows.open(name);
    f.folder.write(QStringLiteral("SETUP"), QStringLiteral("CALLCHECKON"), QStringLiteral("1"));
    QList<bool> mmtty;
    // Records each call of the hook. The expected list {true, false, true} comes from the first
    // tick (normal, true), the tick with 2 (minimised, false) and the tick with 3 (true); the
    // repeated 2 adds nothing.
    f.ui.mmttyVisible = [&](bool visible) { mmtty << visible; };
    QWidget *map = f.ui.windows.window(u"BandMap");

    f.window.Timer1_Timer();   // the first tick always acts: normal state
    EXPECT_FALSE(map->isMinimized());
    EXPECT_FALSE(map->windowFlags().testFlag(Qt::Tool));

    // State 2 minimises the tool windows and gives them Qt::Tool.
    f.folder.write(QStringLiteral("SETUP"), QStringLiteral("TEVLOGISVISIBLE"), QStringLiteral("2"));
    f.window.Timer1_Timer();
    EXPECT_TRUE(map->windowState().testFlag(Qt::WindowMinimized));
    EXPECT_TRUE(map->windowFlags().testFlag(Qt::Tool));   // no taskbar button
    EXPECT_TRUE(f.ui.windows.window(u"CallCheck")->windowState().testFlag(Qt::WindowMinimized));
    EXPECT_EQ(f.ui.Host_Visibility, 2);

    // 2 again: nothing happens, even to a window the operator restored meanwhile.
    map->setWindowState(Qt::WindowNoState);
    f.window.Timer1_Timer();
    EXPECT_FALSE(map->windowState().testFlag(Qt::WindowMinimized));

    f.folder.write(QStringLiteral("SETUP"), QStringLiteral("TEVLOGISVISIBLE"), QStringLiteral("3"));
    // Minimised first, so the check below proves that state 3 restores it.
    map->setWindowState(Qt::WindowMinimized);
    f.window.Timer1_Timer();
    EXPECT_FALSE(map->windowState().testFlag(Qt::WindowMinimized));
    EXPECT_FALSE(map->windowFlags().testFlag(Qt::Tool));
    EXPECT_EQ(mmtty, (QList<bool>{true, false, true}));
}

TEST(Supervision, SecondRadioWindow)
{
    TempStation folder;
    Station station(folder.folders(), folder.profile());
    StationWindows ui{station};
    CommandWindow window(ui, true);
    // post() and windowExists find the window by this title.
    EXPECT_EQ(window.title(), u"DummyForm2");
    ASSERT_TRUE(window.open());
    EXPECT_TRUE(platform::windowExists(u"DummyForm2"));
    folder.write(QStringLiteral("SETUP"), QStringLiteral("TEVLOGISVISIBLE"), QStringLiteral("2"));
    ui.windows.registerWindow(QStringLiteral("BandMap"), [] { return new QWidget; });
    ui.windows.open(u"BandMap");
    window.Timer1_Timer();
    // Host_Visibility is still updated, even though this copy does not act on it.
    EXPECT_EQ(ui.Host_Visibility, 2);   // read, but the second copy does not follow it
    EXPECT_FALSE(ui.windows.window(u"BandMap")->isMinimized());
    // This copy also clears the start command on its tick.
    EXPECT_EQ(folder.read(QStringLiteral("TEMP"), QStringLiteral("SIDECARPRGSTART")), u"");
}

} // namespace
