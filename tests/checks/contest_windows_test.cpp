// The contest windows as the operator meets them: the multiplier window fed
// by a real cluster node (clustersim) and tuning a simulated radio, the host
// stand-in logging a QSO and typing into its entry field, the five check
// windows repainting from the worked-multiplier files, the call check.
#include "common/messagebox.h"
#include "common/ui/colourlist.h"
#include "sidecar/bandmap/ui/multiwin.h"
#include "sidecar/checks/ui/callcheckwindow.h"
#include "sidecar/checks/ui/checkwindow.h"
#include "sidecar/cluster/ui/clusterwindow.h"
#include "sidecar/core/stationwindows.h"
#include "sidecar/spots/spotfiles.h"
#include "sidecar/trx/link/trxlink.h"
#include "sidecar/trx/ui/trxwindows.h"
#include "tests/cluster/contest_station.h"
#include "tests/harness/harness.h"

#include <QCheckBox>
#include <QDir>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include <gtest/gtest.h>

using namespace tev;
using namespace testing_support;

namespace {

// The contest station with a log the host stand-in can add to: W1DUP on
// 20 m, W1OTH on 40 m, DL7XX on 20 m.
struct Shack : ContestStation {
    StationWindows ui{station};

    explicit Shack(const char *method = "DXCC", int contest = 1) : ContestStation(method, contest)
    {
        QDir().mkpath(station.folders.LogPath);
        QFile log(station.folders.LogPath + QStringLiteral("TEST.log"));
        log.open(QIODevice::WriteOnly);
        for (int i = 0; i < 12; ++i)
            log.write("header\r\n");
        for (const char *qso : {"    1 W1DUP              28.11.2026    12:01  20     599     599",
                                "    2 W1OTH              28.11.2026    12:02  40     599     599",
                                "    3 DL7XX              28.11.2026    12:03  20     599     599"})
            log.write(QByteArray(qso) + "\r\n");
        log.close();
        runHostsim({QStringLiteral("log"), QStringLiteral("rebuild"), folder.path()});
        clearRecordedBoxes();
    }
    static void runHostsim(const QStringList &args)
    {
        ProgramRun host(QStringLiteral("hostsim"), args);
        ASSERT_TRUE(host.waitForExit(10000));
        ASSERT_EQ(host.exitCode(), 0) << host.output().toStdString();
    }
    QString multiKey(int k) const { return folder.profile().readFile(spots::kMultiplierFile, u"SPOT", QString::number(k), u""); }
    void storeMulti(int k, const QString &value) const { folder.profile().writeFile(spots::kMultiplierFile, u"SPOT", QString::number(k), value); }
};

// A multiplier-file value as the cluster stores it, stamped hh:mm.
QString multiValue(const char *call, double kHz, int hour = 12, int minute = 35, const char *code = "\\9")
{
    return (QLatin1String(code) + dxDeLine("DL1XYZ", kHz, call, "CQ", hour, minute)).leftJustified(70, u' ', true)
        + QStringLiteral("%1%2Z").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0'));
}

void skipStartTicks(MultiWin &w)
{
    for (int i = 0; i < 8; ++i)
        w.ZweiSek_Timer();
}

// The character format of the first run of text in a view.
std::optional<QTextCharFormat> formatOf(QTextEdit *view, const QString &text)
{
    for (QTextBlock b = view->document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().text().contains(text))
                return it.fragment().charFormat();
    return std::nullopt;
}

TEST(MultiWinWindow, ASpotFromTheNodeTunesTheRadioAndTheLoggedDupeLeaves)
{
    Shack s;
    QString port;
    const auto nodeRun = startClusterNode(port, {QStringLiteral("--rate"), QStringLiteral("0")});
    ASSERT_FALSE(port.isEmpty());
    ProgramRun &node = *nodeRun;
    const auto radio = radioOnTheLink(s, s.ui);
    ASSERT_TRUE(radio);

    s.folder.write(QStringLiteral("PR-TNC"), QStringLiteral("LAST-TELNET-CLUSTER"), QStringLiteral("Test;clustersim;127.0.0.1:%1").arg(port));
    ClusterWindow cluster(s.ui);
    cluster.show();
    cluster.selectTab(2);
    cluster.telnetButton()->click();
    ASSERT_TRUE(waitUntil([&] { return cluster.list(2)->lines().join(u'\n').contains(u"login:"); }, 5000));
    cluster.sendTelnet(QStringLiteral("DL7TEV"));
    ASSERT_TRUE(node.waitForOutput(QStringLiteral("login DL7TEV"), 5000));

    MultiWin multi(s.ui.station, s.ui.tuner(), s.ui.windows);
    multi.resize(multi.width(), 500);
    multi.show();
    skipStartTicks(multi);
    // DL is worked on 20 m only: on 15 m a needed multiplier. K is worked on 20 m: W1NEW is another station.
    node.send((QStringLiteral("spot ") + dxde("DA0HQ", 21035.0, "DA1NEW") + u'\n').toLatin1());
    node.send((QStringLiteral("spot ") + dxde("DL1XYZ", 14025.0, "W1NEW") + u'\n').toLatin1());
    auto listed = [&](const char *text) { return multi.list()->lines().join(u'|').contains(QLatin1String(text)); };
    ASSERT_TRUE(waitUntil([&] { return listed("W1NEW") && listed("DA1NEW"); }, 8000)) << multi.list()->lines().join(u'|').toStdString();
    const QStringList lines = multi.list()->lines();
    EXPECT_EQ(lines.filter(QStringLiteral("DA1NEW")).value(0), u"\\9 21035.0 DA1NEW");   // light blue
    EXPECT_EQ(lines.filter(QStringLiteral("W1NEW")).value(0), u"\\0 14025.0 W1NEW");     // black
    EXPECT_EQ(multi.box(QStringLiteral("MU15"))->text(), u"1");
    EXPECT_EQ(multi.box(QStringLiteral("Q20"))->text(), u"1");
    EXPECT_EQ(multi.box(QStringLiteral("MU20"))->text(), u"0");

    // A click on the frequency tunes without offering the call; on the call it offers it too.
    const int row = int(lines.indexOf(lines.filter(QStringLiteral("DA1NEW")).value(0)));
    const int y = row * multi.list()->lineHeight() + 2;
    QTest::mouseClick(multi.list()->viewport(), Qt::LeftButton, {}, QPoint(20, y));
    ASSERT_TRUE(radio->waitForOutput(QStringLiteral("state 21035000"), 3000));
    EXPECT_EQ(s.folder.profile().readFile(u"multiwin.ini", u"SPOT", u"FREQUENCY", u""), u"21035.0");
    EXPECT_EQ(s.folder.profile().readFile(u"multiwin.ini", u"SPOT", u"CALL", u""), u"");
    QTest::mouseClick(multi.list()->viewport(), Qt::LeftButton, {}, QPoint(80, y));
    EXPECT_EQ(s.folder.profile().readFile(u"multiwin.ini", u"SPOT", u"CALL", u""), u"DA1NEW");
    EXPECT_EQ(multi.list()->selected(), row);

    // The host logs W1NEW on 20 m: its ".ban" changes, and the dupe leaves list and file.
    Shack::runHostsim({QStringLiteral("log"), QStringLiteral("add"), s.folder.path(), QStringLiteral("W1NEW"), QStringLiteral("20")});
    ASSERT_TRUE(waitUntil([&] { return !listed("W1NEW"); }, 4000));
    EXPECT_TRUE(listed("DA1NEW"));
    for (int k = 1; k <= spots::kMultiplierKeys; ++k)
        EXPECT_FALSE(s.multiKey(k).contains(u"W1NEW")) << k;
    EXPECT_EQ(multi.box(QStringLiteral("Q20"))->text(), u"0");
    s.ui.trx()->close();
    EXPECT_TRUE(recordedBoxes().isEmpty()) << recordedBoxes().join(u'\n').toStdString();
}

TEST(MultiWinWindow, BoxesAgeingBadLinesAndClosing)
{
    Shack s;
    s.storeMulti(1, multiValue("DA1NEW", 21260.0));
    s.storeMulti(2, multiValue("DA2OLD", 21036.0, 11, 0));   // 100 minutes old at 12:40
    s.storeMulti(3, QStringLiteral("garbage"));
    s.storeMulti(4, QString(300, u'\x7f'));
    s.storeMulti(5, multiValue("DA3CW", 7010.0));
    MultiWin multi(s.ui.station, s.ui.tuner(), s.ui.windows);
    multi.show();
    skipStartTicks(multi);
    multi.ZweiSek_Timer();
    ASSERT_EQ(multi.passes(), 1);
    EXPECT_EQ(multi.list()->lines(), (QStringList{"\\9 21260.0 DA1NEW", "\\9  7010.0 DA3CW"}));
    EXPECT_EQ(s.multiKey(2), u"");                      // aged out
    EXPECT_EQ(s.multiKey(3), u"garbage");               // left as it is
    multi.ZweiSek_Timer();
    EXPECT_EQ(multi.passes(), 1);   // its own clearing is no change

    // Three quick clicks: one redraw, about a second after the last of them.
    QTest::mouseClick(multi.box(QStringLiteral("CW")), Qt::LeftButton);
    QTest::qWait(150);
    QTest::mouseClick(multi.box(QStringLiteral("MU15")), Qt::LeftButton);
    QTest::qWait(150);
    QTest::mouseClick(multi.box(QStringLiteral("MU15")), Qt::LeftButton);
    EXPECT_EQ(s.folder.profile().readFile(u"multiwin.ini", u"SETUP", u"CW", u""), u"0");
    EXPECT_EQ(s.folder.profile().readFile(u"multiwin.ini", u"SETUP", u"SHOWMULTI-15", u""), u"1");
    QTest::qWait(600);
    EXPECT_EQ(multi.passes(), 1);
    ASSERT_TRUE(waitUntil([&] { return multi.passes() == 2; }, 1500));
    multi.ZweiSek_Timer();   // the next tick: the clicks are drawn, nothing is left to draw
    EXPECT_EQ(multi.passes(), 2);
    EXPECT_EQ(multi.list()->lines(), QStringList{"\\9 21260.0 DA1NEW"});   // CW off: counted, not listed
    EXPECT_EQ(multi.box(QStringLiteral("MU40"))->text(), u"1");

    // Without a valid time of the host nothing ages.
    s.folder.write(QStringLiteral("LASTSETUP"), QStringLiteral("ACTUAL-UTC"), QStringLiteral("--:--"));
    s.storeMulti(6, multiValue("DA4OLD", 21037.0, 1, 0));
    multi.ZweiSek_Timer();
    EXPECT_EQ(s.multiKey(6), multiValue("DA4OLD", 21037.0, 1, 0));

    multi.toggleCompact();
    EXPECT_TRUE(multi.compact());
    EXPECT_FALSE(multi.box(QStringLiteral("CW"))->isVisible());
    multi.close();
    EXPECT_EQ(s.folder.read(QStringLiteral("SETUP"), QStringLiteral("AVAILABLEMULTION")), u"0");
    EXPECT_FALSE(s.folder.profile().readFile(u"multiwin.ini", u"SETUP", u"MULTIWIN.HEIGHT", u"").isEmpty());
    EXPECT_TRUE(recordedBoxes().isEmpty()) << recordedBoxes().join(u'\n').toStdString();
}

// A pass that keeps failing (the method "WPX" needs the host's ".wpx" file)
// shows its box once, not at every redraw.
TEST(MultiWinWindow, APassThatKeepsFailingShowsOneBox)
{
    Shack s("WPX");
    QFile::remove(s.station.folders.TempPath + QStringLiteral("TEST.wpx"));
    s.storeMulti(1, multiValue("DA1NEW", 21260.0));
    MultiWin multi(s.ui.station, s.ui.tuner(), s.ui.windows);
    skipStartTicks(multi);
    for (int i = 0; i < 4; ++i) {
        s.storeMulti(2, multiValue(i % 2 ? "DA2NEW" : "DA3NEW", 14260.0));   // the cluster writes: a redraw each time
        QTest::qWait(20);
        multi.ZweiSek_Timer();
    }
    EXPECT_EQ(recordedBoxes().size(), 1) << recordedBoxes().join(u'\n').toStdString();
    EXPECT_TRUE(recordedBoxes().value(0).contains(u"Spots_verarbeiten"));
}

TEST(CheckWindows, RepaintOnlyOnAChangeAndSwitches)
{
    Shack s;
    s.folder.write(QStringLiteral("TEMP"), QStringLiteral("NUM1"), QStringLiteral("40"));
    s.folder.write(QStringLiteral("LASTSETUP"), QStringLiteral("LASTBAND"), QStringLiteral("20"));
    const QString cqz = s.station.folders.TempPath + QStringLiteral("TEST.cqz");
    Profile::writePath(cqz, u"CQZONE", u"14", u"20M");
    Profile::writePath(cqz, u"CQZONE", u"05", u"40M");
    CheckWindow zones(checks::CheckKind::Zone, s.ui.station);
    zones.show();
    ASSERT_EQ(zones.paints(), 1);
    EXPECT_TRUE(zones.view()->toPlainText().startsWith(u"01 02 03 04 05 "));
    EXPECT_TRUE(zones.view()->toPlainText().endsWith(u"40 "));
    EXPECT_EQ(zones.windowTitle(), u" Zones on 20m <ALT+Z>");
    const auto here = formatOf(zones.view(), QStringLiteral("14 "));
    ASSERT_TRUE(here);
    EXPECT_EQ(here->foreground().color(), QColor(25, 150, 0));
    EXPECT_TRUE(here->fontItalic());
    const auto elsewhere = formatOf(zones.view(), QStringLiteral("05 "));
    EXPECT_EQ(elsewhere->foreground().color(), QColor(0, 0, 0));
    EXPECT_EQ(elsewhere->fontWeight(), QFont::Bold);
    EXPECT_EQ(formatOf(zones.view(), QStringLiteral("01 "))->foreground().color(), QColor(255, 0, 0));

    zones.tick();
    zones.tick();
    EXPECT_EQ(zones.paints(), 1);
    s.folder.write(QStringLiteral("LASTSETUP"), QStringLiteral("LASTBAND"), QStringLiteral("40"));
    zones.tick();
    EXPECT_EQ(zones.paints(), 2);
    EXPECT_EQ(formatOf(zones.view(), QStringLiteral("05 "))->foreground().color(), QColor(25, 150, 0));
    QTest::qWait(20);
    Profile::writePath(cqz, u"CQZONE", u"01", u"40M");   // the host logs a new zone
    zones.tick();
    EXPECT_EQ(zones.paints(), 3);

    // While the host says stop, ticks do nothing; a switch still repaints and is saved.
    s.folder.write(QStringLiteral("SETUP"), QStringLiteral("STOPTEVLOG"), QStringLiteral("1"));
    s.folder.write(QStringLiteral("LASTSETUP"), QStringLiteral("LASTBAND"), QStringLiteral("80"));
    zones.tick();
    EXPECT_EQ(zones.paints(), 3);
    QAction *needed = zones.switchItem(QStringLiteral("NeededZones"));
    ASSERT_NE(needed, nullptr);
    needed->trigger();
    EXPECT_EQ(zones.paints(), 4);
    EXPECT_EQ(s.folder.read(QStringLiteral("SETUP"), QStringLiteral("ZONECHECK-NEEDED")), u"0");
    EXPECT_EQ(zones.view()->toPlainText(), u"01 05 14 ");   // on 80 m: worked elsewhere; the needed ones are off
    zones.close();
    EXPECT_EQ(s.folder.read(QStringLiteral("SETUP"), QStringLiteral("ZONECHECKON")), u"0");
    EXPECT_FALSE(s.folder.read(QStringLiteral("LASTSETUP"), QStringLiteral("ZONECHECK.WIDTH")).isEmpty());
}

TEST(CheckWindows, MissingFilesAndListsShowOneBoxEach)
{
    Shack s("DXCC", 1);
    s.folder.write(QStringLiteral("LASTSETUP"), QStringLiteral("LASTBAND"), QStringLiteral("20"));
    // A state list named in EX and one that is not there (nor a bare name).
    Profile::writePath(s.folder.file(QStringLiteral("contestsetup.ini")), u"C", u"EX", u"RST,ST:K:usa.txt,ST:VE:../../etc/passwd,ST:VE:none.txt,");
    QFile usa(s.folder.file(QStringLiteral("usa.txt")));
    usa.open(QIODevice::WriteOnly);
    usa.write("[K]\r\n1=NY\r\n2=CA\r\n");
    usa.close();
    CheckWindow states(checks::CheckKind::State, s.ui.station);
    EXPECT_EQ(recordedBoxes().size(), 1);   // no ".sta" file yet: one box
    for (int i = 0; i < 4; ++i)
        states.tick();
    EXPECT_EQ(recordedBoxes().size(), 1);
    EXPECT_TRUE(recordedBoxes().value(0).contains(u"Load States File"));
    Profile::writePath(s.station.folders.TempPath + QStringLiteral("TEST.sta"), u"K", u"NY", u"20M");
    QTest::qWait(50);   // the host's file reaches the disk
    states.tick();
    EXPECT_EQ(states.view()->toPlainText(), u"CA NY ");
    QFile::remove(s.station.folders.TempPath + QStringLiteral("TEST.sta"));
    states.tick();
    states.tick();
    EXPECT_EQ(recordedBoxes().size(), 2);   // the condition came again: one more box
    EXPECT_EQ(states.view()->toPlainText(), u"CA NY ");   // the view keeps its last contents

    // Countries: the first of the list is not shown; the title counts the others.
    clearRecordedBoxes();
    Profile::writePath(s.station.folders.TempPath + QStringLiteral("TEST.dxc"), u"DXCC", u"K", u"40M 20M");
    CheckWindow countries(checks::CheckKind::Dxcc, s.ui.station);
    EXPECT_EQ(countries.paints(), 0);
    countries.tick();
    EXPECT_EQ(countries.view()->toPlainText(), u"K    ");
    EXPECT_EQ(countries.windowTitle(), u"  1 DXCC on 20m <ALT+M>");

    // No CALLARRAY in the method: the message, and the window closes with its switch key 0.
    s.ui.windows.registerWindow(QStringLiteral("CallArrayCheck"), [&] { return new CheckWindow(checks::CheckKind::CallArray, s.ui.station); });
    s.folder.write(QStringLiteral("SETUP"), QStringLiteral("CALLARRAYCHECKON"), QStringLiteral("1"));
    ASSERT_TRUE(s.ui.windows.open(u"CallArrayCheck"));
    EXPECT_TRUE(waitUntil([&] { return !s.ui.windows.isOpen(u"CallArrayCheck"); }, 2000));
    EXPECT_EQ(s.folder.read(QStringLiteral("SETUP"), QStringLiteral("CALLARRAYCHECKON")), u"0");
    EXPECT_TRUE(recordedBoxes().join(u'\n').contains(u"No CallArray entry in contestsetup.ini - section"));

    // A multiplier list that is not there: the message once, then the window says so.
    clearRecordedBoxes();
    Profile::writePath(s.folder.file(QStringLiteral("contestsetup.ini")), u"C", u"MULTIMETHOD", u"MULTILIST:dok.txt,");
    Profile::writePath(s.station.folders.TempPath + QStringLiteral("TEST.sdk"), u"SPEZIAL", u"A01", u"20M");
    CheckWindow list(checks::CheckKind::MultiList, s.ui.station);
    EXPECT_EQ(list.view()->toPlainText(), u"No multi list file available !");
    EXPECT_EQ(recordedBoxes().size(), 1);
}

TEST(CallCheckWindow, TypingMovesTheSearchAndASelectionGoesToTheHost)
{
    Shack s;
    Shack::runHostsim({QStringLiteral("master"), s.folder.path()});
    s.folder.write(QStringLiteral("LASTSETUP"), QStringLiteral("LASTBAND"), QStringLiteral("20"));
    s.folder.write(QStringLiteral("SETUP"), QStringLiteral("CALLCHECKN1SEARCH"), QStringLiteral("1"));
    CallCheckWindow check(s.ui);
    check.show();
    EXPECT_GT(check.master().lines().size(), 80000u);
    EXPECT_EQ(check.windowTitle(), u" CallCheck =Full =N+1");
    EXPECT_TRUE(check.full()->isVisible() && check.n1()->isVisible());

    // The operator types W1DU key by key: the views follow; the logged W1DUP is red on 20 m.
    ProgramRun typing(QStringLiteral("hostsim"), {QStringLiteral("type"), s.folder.path(), QStringLiteral("W1DU"), QStringLiteral("100")});
    ASSERT_TRUE(typing.waitForExit(5000));
    ASSERT_TRUE(waitUntil([&] { return check.full()->toPlainText().startsWith(u"W1DUP"); }, 2000))
        << check.full()->toPlainText().toStdString();
    EXPECT_GE(check.searches(), 1);
    EXPECT_EQ(formatOf(check.full(), QStringLiteral("W1DUP"))->foreground().color(), QColor(255, 0, 0));

    // The exact call comes first, big and italic.
    s.folder.write(QStringLiteral("TEMP"), QStringLiteral("RXCALL"), QStringLiteral("W1DUP/P"));
    ASSERT_TRUE(waitUntil([&] { return formatOf(check.full(), QStringLiteral("W1DUP")) && formatOf(check.full(), QStringLiteral("W1DUP"))->fontItalic(); }, 2000));
    EXPECT_EQ(formatOf(check.full(), QStringLiteral("W1DUP"))->fontPointSize(), 16);

    // A selection in the view goes to the host.
    QTextCursor c(check.full()->document());
    c.setPosition(0);
    c.setPosition(5, QTextCursor::KeepAnchor);
    check.full()->setTextCursor(c);
    check.RXCallholen_Timer();
    EXPECT_EQ(s.folder.read(QStringLiteral("TEMP"), QStringLiteral("SELECTEDMASTERCALL")), u"W1DUP");
    EXPECT_FALSE(check.full()->textCursor().hasSelection());

    // Empty, one character, wildcards only: nothing hangs; short entries show nothing.
    for (const char *entry : {"", "W", "****", "????????", "[A-Z]"}) {
        s.folder.write(QStringLiteral("TEMP"), QStringLiteral("RXCALL"), QLatin1String(entry));
        check.RXCallholen_Timer();
    }
    s.folder.write(QStringLiteral("TEMP"), QStringLiteral("RXCALL"), QStringLiteral("W"));
    check.RXCallholen_Timer();
    EXPECT_EQ(check.full()->toPlainText(), u"");

    // Only the N+1 view: the full view goes, the title says so.
    check.item(QStringLiteral("FullSearch"))->trigger();
    EXPECT_FALSE(check.full()->isVisible());
    EXPECT_EQ(check.windowTitle(), u" CallCheck =N+1");
    EXPECT_EQ(s.folder.read(QStringLiteral("SETUP"), QStringLiteral("CALLCHECKFULLSEARCH")), u"0");
    check.close();
    EXPECT_EQ(s.folder.read(QStringLiteral("SETUP"), QStringLiteral("CALLCHECKON")), u"0");
    EXPECT_TRUE(recordedBoxes().isEmpty()) << recordedBoxes().join(u'\n').toStdString();
}

TEST(CallCheckWindow, ABrokenOrMissingMasterFile)
{
    Shack s;
    CallCheckWindow missing(s.ui);
    EXPECT_EQ(recordedBoxes().join(u'\n').count(u"Load file Master.dat failed"), 1);
    s.folder.write(QStringLiteral("TEMP"), QStringLiteral("RXCALL"), QStringLiteral("W1D"));
    missing.RXCallholen_Timer();
    EXPECT_TRUE(missing.full()->toPlainText().startsWith(u"W1DUP"));   // the log alone

    QFile junk(s.folder.file(QStringLiteral("master.dat")));
    junk.open(QIODevice::WriteOnly);
    junk.write(QByteArray("\x00\x01\xff\xfe W1D\x00X\r\n", 12) + QByteArray(30, 'W') + "\r\nW1DX\r\n" + QByteArray(5000, '\x80'));
    junk.close();
    CallCheckWindow broken(s.ui);
    EXPECT_EQ(broken.master().lines().size(), 4u);
    broken.RXCallholen_Timer();
    EXPECT_TRUE(broken.full()->toPlainText().contains(u"W1DX"));
}

} // namespace
