// sidecar as the host runs it: a real process in a station folder, driven
// through the bus and TEVLOG.INI, on the test's private bus.
#include "common/platform/windowbus.h"
#include "common/profile.h"
#include "tests/harness/harness.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

constexpr int kTick = 535;
// Process start-up on a loaded machine comes on top of the ticks.
constexpr int kStartup = 5000;

struct RunningSidecar {
    TempStation station;
    QString ini = station.file(QStringLiteral("TEVLOG.INI"));
    std::unique_ptr<ProgramRun> sidecar;

    explicit RunningSidecar(bool countryFiles = true)
    {
        if (countryFiles)
            writeSmallCountryFiles(station.folders().TempPath);
        station.write(QStringLiteral("TEMP"), QStringLiteral("SIDECARRUN"), QStringLiteral("0"));
        sidecar = std::make_unique<ProgramRun>(QStringLiteral("sidecar"), QStringList{QStringLiteral("--folder"), station.path()});
    }
    bool runningMark(const char *value, int ms) { return sidecar->waitForKey(ini, QStringLiteral("TEMP"), QStringLiteral("SIDECARRUN"), QString::fromLatin1(value), ms); }
    void post(quint32 msg, quint64 code)
    {
        ASSERT_TRUE(tev::platform::postMessage(u"DummyForm1", msg, code));
        tev::platform::flushPosted();
    }
    // The next tick marks sidecar running again: it is alive and ticking.
    void expectStillTicking()
    {
        station.write(QStringLiteral("TEMP"), QStringLiteral("SIDECARRUN"), QStringLiteral("x"));
        ASSERT_TRUE(runningMark("1", 3 * kTick));
        EXPECT_TRUE(sidecar->running());
    }
    // A process that stands for the host, named in MAIN-HWND.
    void startHost(QProcess &host)
    {
        host.start(QStringLiteral("sleep"), {QStringLiteral("60")});
        ASSERT_TRUE(host.waitForStarted());
        station.write(QStringLiteral("SETUP"), QStringLiteral("MAIN-HWND"), QString::number(host.processId()));
    }
    void expectEndedCleanly(int ms)
    {
        ASSERT_TRUE(sidecar->waitForExit(ms));
        EXPECT_EQ(sidecar->exitCode(), 0);
        EXPECT_EQ(station.read(QStringLiteral("TEMP"), QStringLiteral("SIDECARRUN")), u"0");
        EXPECT_EQ(station.read(QStringLiteral("TEMP"), QStringLiteral("SIDECARPRGSTART")), u"");
        EXPECT_FALSE(tev::platform::windowExists(u"DummyForm1"));
        EXPECT_TRUE(sidecar->boxes().isEmpty()) << sidecar->boxes().join(u'\n').toStdString();
    }
};

TEST(SidecarProcess, RunsAndEndsOnCommand255)
{
    RunningSidecar s;
    ASSERT_TRUE(s.runningMark("1", kStartup + 2 * kTick));
    EXPECT_TRUE(tev::platform::windowExists(u"DummyForm1"));
    s.post(2053, 255);
    s.expectEndedCleanly(kTick + 1000);
}

TEST(SidecarProcess, EndsOnTheStartCommandEnde)
{
    RunningSidecar s;
    ASSERT_TRUE(s.runningMark("1", kStartup + 2 * kTick));
    s.station.write(QStringLiteral("TEMP"), QStringLiteral("SIDECARPRGSTART"), QStringLiteral("ENDE"));
    s.expectEndedCleanly(kTick + 1000);
}

TEST(SidecarProcess, IgnoresOtherMessagesAndUnknownCodes)
{
    RunningSidecar s;
    ASSERT_TRUE(s.runningMark("1", kStartup + 2 * kTick));
    s.post(2054, 255);
    s.post(2053, 18);
    s.post(2053, 28);   // no such command: nothing happens
    s.expectStillTicking();
    s.post(2053, 255);
    s.expectEndedCleanly(kTick + 1000);
}

// Commands 20, 10, 12 and 6 open the contest windows; the shutdown closes
// them, and each writes its switch key and its place.
TEST(SidecarProcess, ContestWindowsOpenOnCommandsAndCloseAtTheEnd)
{
    RunningSidecar s;
    ASSERT_TRUE(s.runningMark("1", kStartup + 2 * kTick));
    for (const char *key : {"AVAILABLEMULTION", "DXCCCHECKON", "ZONECHECKON", "CALLCHECKON"})
        s.station.write(QStringLiteral("SETUP"), QLatin1String(key), QStringLiteral("1"));
    for (int code : {20, 10, 12, 6})
        s.post(2053, quint64(code));
    s.expectStillTicking();
    s.post(2053, 255);
    ASSERT_TRUE(s.sidecar->waitForExit(kTick + 3000));
    for (const char *key : {"AVAILABLEMULTION", "DXCCCHECKON", "ZONECHECKON", "CALLCHECKON"})
        EXPECT_EQ(s.station.read(QStringLiteral("SETUP"), QLatin1String(key)), u"0") << key;
    for (const char *place : {"DXCCCHECK.WIDTH", "ZONECHECK.HEIGHT", "CALLCHECK.TOP"})
        EXPECT_FALSE(s.station.read(QStringLiteral("LASTSETUP"), QLatin1String(place)).isEmpty()) << place;
    EXPECT_FALSE(tev::Profile::readPath(s.station.file(QStringLiteral("multiwin.ini")), u"SETUP", u"MULTIWIN.WIDTH", u"").isEmpty());
    // This station has no master file and no log yet: the call check says so, once.
    EXPECT_EQ(s.sidecar->boxes().filter(QStringLiteral("Master.dat failed")).size(), 1);
}

TEST(SidecarProcess, HostWatch)
{
    RunningSidecar s;
    ASSERT_TRUE(s.runningMark("1", kStartup + 2 * kTick));
    QProcess host;

    // Without command 3 a gone host does not matter.
    s.startHost(host);
    host.kill();
    host.waitForFinished();
    s.expectStillTicking();
    s.station.write(QStringLiteral("SETUP"), QStringLiteral("MAIN-HWND"), QStringLiteral("0"));
    s.expectStillTicking();

    // With it, a host process that ends ends sidecar at the next tick.
    s.startHost(host);
    s.post(2053, 3);
    s.expectStillTicking();   // the host lives: sidecar stays
    host.kill();
    host.waitForFinished();
    s.expectEndedCleanly(kTick + 1000);
}

TEST(SidecarProcess, ASecondCopyOfTheStationReportsAndEnds)
{
    RunningSidecar s;
    ASSERT_TRUE(s.runningMark("1", kStartup + 2 * kTick));
    ProgramRun second(QStringLiteral("sidecar"), {QStringLiteral("--folder"), s.station.path()});
    ASSERT_TRUE(second.waitForExit(kStartup));
    EXPECT_EQ(second.exitCode(), 1);
    ASSERT_EQ(second.boxes().size(), 1);   // headless: printed, recorded, nothing waits
    EXPECT_TRUE(second.boxes()[0].contains(u"of Formular Modul Haupt | in procedure Main")) << second.boxes()[0].toStdString();
    EXPECT_TRUE(s.sidecar->running());
    s.post(2053, 255);
    s.expectEndedCleanly(kTick + 1000);
}

TEST(SidecarProcess, MissingCountryFilesAreReportedAndSidecarRuns)
{
    RunningSidecar s(false);
    ASSERT_TRUE(s.runningMark("1", kStartup + 2 * kTick));
    ASSERT_TRUE(waitUntil([&] { return !s.sidecar->boxes().isEmpty(); }, kStartup));
    EXPECT_EQ(s.sidecar->boxes(), QStringList{QStringLiteral("Load CTY-Files: Load file ctyDXCCFile.dat failed")});
    s.post(2053, 255);
    ASSERT_TRUE(s.sidecar->waitForExit(kTick + 1000));
    EXPECT_EQ(s.station.read(QStringLiteral("TEMP"), QStringLiteral("SIDECARRUN")), u"0");
}

TEST(SidecarProcess, EndsCleanlyOnSigterm)
{
    RunningSidecar s;
    ASSERT_TRUE(s.runningMark("1", kStartup + 2 * kTick));
    ::kill(pid_t(s.sidecar->pid()), SIGTERM);
    s.expectEndedCleanly(kTick + 1000);
}

// The host stand-in starts sidecar in its folder and ends with it.
TEST(SidecarProcess, TheHostStandInDrivesSidecar)
{
    TempStation station;
    writeSmallCountryFiles(station.folders().TempPath);
    ProgramRun host(QStringLiteral("hostsim"), {QStringLiteral("run"), station.path()});
    ASSERT_TRUE(host.waitForKey(station.file(QStringLiteral("TEVLOG.INI")), QStringLiteral("TEMP"),
                                QStringLiteral("SIDECARRUN"), QStringLiteral("1"), kStartup + 2 * kTick));
    EXPECT_EQ(station.profile().readInt(u"SETUP", u"MAIN-HWND", 0), host.pid());

    QProcess post;
    post.start(programPath(QStringLiteral("hostsim")),
               {QStringLiteral("post"), QStringLiteral("DummyForm1"), QStringLiteral("2053"), QStringLiteral("255")});
    ASSERT_TRUE(post.waitForFinished(5000));
    EXPECT_EQ(post.exitCode(), 0);
    ASSERT_TRUE(host.waitForExit(kTick + 3000));
    EXPECT_TRUE(host.output().contains(u"sidecar ended with code 0"));
    EXPECT_EQ(station.read(QStringLiteral("TEMP"), QStringLiteral("SIDECARRUN")), u"0");
}

} // namespace
