// sidecar as the host runs it, with the terminal on ptcsim: command 30
// opens it, command 51 shows the host's message and sends its free text,
// command 31 closes it, and sidecar keeps running without it.
#include "common/platform/windowbus.h"
#include "tests/harness/harness.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

TEST(TerminalProcess, HostCommandsThroughTheBus)
{
    TempStation station;
    writeSmallCountryFiles(station.folders().TempPath);
    // The simulator reports its link as a line starting with "pty "; until then the link file
    // named by --link may not yet be usable.
    ProgramRun sim(QStringLiteral("ptcsim"), {QStringLiteral("--link"), station.file(QStringLiteral("ptc"))});
    ASSERT_TRUE(sim.waitForOutput(QStringLiteral("pty "), 5000));
    const QString ini = station.file(QStringLiteral("TEVLOG.INI")), digi = station.file(QStringLiteral("tevdigi.ini"));
    // ports.ini maps COM3 to the simulator's link file, and tevdigi.ini then names COM3 as the
    // modem port, so the terminal reaches ptcsim through this indirection.
    tev::Profile::writePath(station.file(QStringLiteral("ports.ini")), u"PORTS", u"COM3", station.file(QStringLiteral("ptc")));
    tev::Profile::writePath(digi, u"MODEM", u"PORT", u"COM3");
    tev::Profile::writePath(digi, u"SETUP", u"DIGIMODUL", u"2");
    // Reset to 0 before the start so that the wait below sees sidecar's own write of 1 and not a
    // value left from before.
    station.write(QStringLiteral("TEMP"), QStringLiteral("SIDECARRUN"), QStringLiteral("0"));
    ProgramRun sidecar(QStringLiteral("sidecar"), {QStringLiteral("--folder"), station.path()});
    ASSERT_TRUE(sidecar.waitForKey(ini, QStringLiteral("TEMP"), QStringLiteral("SIDECARRUN"), QStringLiteral("1"), 8000));
    // Every host command is message 2053 to the window DummyForm1 with the command code as its
    // parameter; the flush delivers it before the waits start.
    auto post = [](quint64 code) {
        ASSERT_TRUE(tev::platform::postMessage(u"DummyForm1", 2053, code));
        tev::platform::flushPosted();
    };
    post(30);
    // Command 30 opened the terminal when tevdigi.ini shows ON=1 and the controller has received
    // its first command.
    ASSERT_TRUE(sidecar.waitForKey(digi, QStringLiteral("SETUP"), QStringLiteral("ON"), QStringLiteral("1"), 5000));
    ASSERT_TRUE(sim.waitForOutput(QStringLiteral("cmd TR 0"), 5000));

    tev::Profile::writePath(digi, u"DATAFROMLOG", u"MSGBOX", u"Dupe on 20m");
    tev::Profile::writePath(digi, u"DATAFROMLOG", u"FREIERTEXTSENDEN", u"QRL?");
    // Command 51 reads both DATAFROMLOG keys written just before it, so they must be in place
    // first.
    post(51);
    ASSERT_TRUE(sim.waitForOutput(QStringLiteral("transmit"), 5000));
    EXPECT_TRUE(waitUntil([&] { return sidecar.boxes().join(u'\n').contains(u"Dupe on 20m"); }, 5000));
    ASSERT_TRUE(sim.waitForOutput(QStringLiteral("receive"), 8000));
    EXPECT_TRUE(sim.output().contains(u"sent 3f"));   // the "?" of QRL? went on the air
    EXPECT_TRUE(waitUntil([&] { return tev::Profile::readPath(digi, u"DATAFROMDIGI", u"MODE", u"") == u"RTTY"; }, 3000));

    post(31);
    ASSERT_TRUE(sidecar.waitForKey(digi, QStringLiteral("SETUP"), QStringLiteral("ON"), QStringLiteral("0"), 5000));
    ASSERT_TRUE(sim.waitForOutput(QStringLiteral("cmd CHO 25"), 5000));
    // sidecar goes on without its terminal.
    station.write(QStringLiteral("TEMP"), QStringLiteral("SIDECARRUN"), QStringLiteral("x"));
    EXPECT_TRUE(sidecar.waitForKey(ini, QStringLiteral("TEMP"), QStringLiteral("SIDECARRUN"), QStringLiteral("1"), 3000));
    // Code 255 ends sidecar itself.
    post(255);
    EXPECT_TRUE(sidecar.waitForExit(5000));
}

} // namespace
