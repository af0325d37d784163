// The terminal on MMTTY: mmttysim is started as MMTTY is, with the receiving
// window's handle, and speaks MMTTY's remote messages over the bus. Two
// stations on one simulated air hold a QSO: one terminal in this process,
// the other in a sidecar on a second session bus, each with its own MMTTY.
// Auto CQ keys and un-keys on schedule; MMTTY's window docks and hides.
#include "common/messagebox.h"
#include "common/platform/windowbus.h"
#include "sidecar/core/stationwindows.h"
#include "sidecar/digital/link/digimodem.h"
#include "sidecar/digital/link/mmttymodem.h"
#include "sidecar/digital/ui/tevdigi.h"
#include "tests/digital/terminal_station.h"
#include "tests/harness/harness.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace tev;
using namespace testing_support;

namespace {

QString readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

// A station folder set up for MMTTY: mmttysim as the program, its reports in a log.
void setUpMmttyStation(const Profile &p, TempStation &folder, quint16 air)
{
    p.writeFile(u"tevdigi.ini", u"SETUP", u"MMTTYPROGRAM", programPath(QStringLiteral("mmttysim")));
    p.writeFile(u"tevdigi.ini", u"SETUP", u"SAVERECEIVEDTEXT", u"1");
    p.write(u"SETUP", u"MAIN-HWND", QString::number(::getpid()));
    p.write(u"LASTSETUP", u"LOGFILE", u"QSO.log");
    p.write(u"LASTSETUP", u"ACTUAL-UTC", u"12:34");
    QDir().mkpath(folder.path() + QStringLiteral("/Log"));
    qputenv("MMTTYSIM_AIR", QByteArray::number(air));
    qputenv("MMTTYSIM_CPS", "60");
    qputenv("MMTTYSIM_LOG", folder.file(QStringLiteral("mmttysim.log")).toLocal8Bit());
}

// A terminal in this process.
struct LocalTerminal : TerminalStation {
    std::unique_ptr<Tevdigi> terminal;
    QString log;

    LocalTerminal(const QString &call, quint16 air, const std::function<void(const Profile &)> &more = {})
        : TerminalStation(call, QStringLiteral("0"), QStringLiteral("RTTY"))
    {
        const Profile &p = profile();
        setUpMmttyStation(p, folder, air);
        if (more)
            more(p);
        log = folder.file(QStringLiteral("mmttysim.log"));
        readSettings();
        terminal = std::make_unique<Tevdigi>(ui);
        terminal->resize(800, 600);
        terminal->show();
    }
    ~LocalTerminal()
    {
        if (terminal)
            terminal->close();
        waitUntil([&] { return readAll(log).contains(u"exit"); }, 3000);
    }
    MmttyModem *mmtty() const { return static_cast<MmttyModem *>(terminal->session().modem()); }
    bool found(int ms = 8000) { return waitUntil([&] { return mmtty()->found(); }, ms); }
    QString sim() const { return readAll(log); }
};

// A second session bus, for a second station on this machine.
struct OtherBus {
    QProcess daemon;
    QByteArray address;
    OtherBus()
    {
        daemon.start(QStringLiteral("dbus-daemon"), {u"--session"_qs, u"--nofork"_qs, u"--print-address=1"_qs});
        if (daemon.waitForStarted(5000) && daemon.waitForReadyRead(5000))
            address = daemon.readLine().trimmed();
    }
    ~OtherBus()
    {
        daemon.kill();
        daemon.waitForFinished(2000);
    }
    template <class F> auto within(F f)
    {
        const QByteArray ours = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        auto result = f();
        qputenv("DBUS_SESSION_BUS_ADDRESS", ours);
        return result;
    }
    void post(quint64 command)
    {
        within([&] {
            ProgramRun post(QStringLiteral("hostsim"), {u"post"_qs, u"DummyForm1"_qs, u"2053"_qs, QString::number(command)});
            return post.waitForExit(5000);
        });
    }
};

// Clicks (left or right) on the middle of a word in the received text.
void clickWord(Tevdigi &t, const QString &word, Qt::MouseButton button)
{
    QTextEdit *rx = t.rxWindow();
    const int at = int(rx->toPlainText().lastIndexOf(word)) + int(word.size() / 2);
    QTextCursor c(rx->document());
    c.setPosition(at);
    QTest::mouseClick(rx->viewport(), button, {}, rx->cursorRect(c).center());
}

TEST(Mmtty, TwoStationsHoldAQsoOnOneAir)
{
    const quint16 air = freeLoopbackPort();
    // Station B: a sidecar as the host runs it, on a bus of its own.
    OtherBus busB;
    ASSERT_FALSE(busB.address.isEmpty());
    TempStation b;
    writeSmallCountryFiles(b.folders().TempPath);
    const Profile &pb = b.profile();
    pb.writeFile(u"tevdigi.ini", u"SETUP", u"DIGIMODUL", u"0");
    pb.write(u"GENERAL", u"CALL", u"DL2BBB");
    pb.write(u"GENERAL", u"CALLACTIVE", u"1");
    pb.write(u"LASTSETUP", u"FKSECTION", u"RTTY");
    setUpMmttyStation(pb, b, air);
    pb.write(u"TEMP", u"RXCALL", u"DL1AAA");
    pb.write(u"TEMP", u"SIDECARRUN", u"0");
    pb.writeFile(u"FKeys.ini", u"RTTY", u"F2", u"<CR><RXCALL> de <CALL> 599 <TX#> <TX#> k<CR>");
    pb.writeFile(u"tevdigi.ini", u"DATAFROMLOG", u"TX", u"014");
    auto sidecarB = busB.within([&] {
        return std::make_unique<ProgramRun>(QStringLiteral("sidecar"), QStringList{u"--folder"_qs, b.path()});
    });
    const QString iniB = b.file(QStringLiteral("TEVLOG.INI")), digiB = b.file(QStringLiteral("tevdigi.ini"));
    ASSERT_TRUE(sidecarB->waitForKey(iniB, u"TEMP"_qs, u"SIDECARRUN"_qs, u"1"_qs, 8000));
    busB.post(30);
    ASSERT_TRUE(waitUntil([&] { return readAll(b.file(QStringLiteral("mmttysim.log"))).contains(u"announce"); }, 8000));
    ASSERT_TRUE(waitUntil([&] { return Profile::readPath(digiB, u"MMTTY", u"ON", u"") == u"1"; }, 8000));

    // Station A: the terminal in this process.
    LocalTerminal a(QStringLiteral("DL1AAA"), air, [](const Profile &p) {
        p.writeFile(u"FKeys.ini", u"RTTY", u"F1", u"<CR>CQ CQ de <CALL> <CALL> k<CR>");
    });
    ASSERT_TRUE(a.found());
    EXPECT_EQ(a.folder.profile().readFile(u"tevdigi.ini", u"MMTTY", u"ON", u""), u"1");

    // A's F1 goes out, A sees its own text, and B receives it (B saves what it receives).
    QTest::mouseClick(a.terminal->fKey(1), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return a.sim().contains(u"ptt 0"); }, 8000)) << a.sim().toStdString();
    EXPECT_TRUE(a.terminal->rxWindow()->toPlainText().contains(u"CQ CQ de DL1AAA DL1AAA k"));
    const QString rxFileB = b.path() + QStringLiteral("/Log/QSO.rx");
    ASSERT_TRUE(waitUntil([&] { return readAll(rxFileB).contains(u"CQ CQ de DL1AAA DL1AAA k"); }, 5000))
        << readAll(rxFileB).toStdString();

    // B answers with F2, asked by its host; the call and report arrive at A.
    Profile::writePath(digiB, u"DATAFROMLOG", u"COMMAND", u"F2");
    busB.post(51);
    ASSERT_TRUE(waitUntil([&] { return a.terminal->rxWindow()->toPlainText().contains(u"599 014 014 k"); }, 8000))
        << a.terminal->rxWindow()->toPlainText().toStdString();
    EXPECT_TRUE(a.terminal->rxWindow()->toPlainText().contains(u"DL1AAA de DL2BBB 599 014"));
    ASSERT_TRUE(waitUntil([&] { return !a.terminal->session().transmitting(); }, 3000));

    // A's operator clicks B's call (S+P, no contest: handed to the host, nothing sent) and moves the report.
    const int sentBefore = int(a.sim().count(u"ptt 1"));
    clickWord(*a.terminal, QStringLiteral("DL2BBB"), Qt::LeftButton);
    const Profile &pa = a.folder.profile();
    EXPECT_EQ(pa.readFile(u"tevdigi.ini", u"DATAFROMDIGI", u"RXCALL", u""), u"DL2BBB");
    clickWord(*a.terminal, QStringLiteral("599"), Qt::RightButton);
    auto *popup = a.terminal->findChild<QMenu *>();
    ASSERT_NE(popup, nullptr);
    for (QAction *item : popup->actions())
        if (item->text() == u"Move to RX-RST field")
            item->trigger();
    popup->close();
    EXPECT_EQ(pa.readFile(u"tevdigi.ini", u"DATAFROMDIGI", u"REPORT599", u""), u"599");
    // A word that is no callsign hands nothing over.
    clickWord(*a.terminal, QStringLiteral("014"), Qt::LeftButton);
    EXPECT_EQ(pa.readFile(u"tevdigi.ini", u"DATAFROMDIGI", u"RXCALL", u""), u"DL2BBB");
    QTest::qWait(300);
    EXPECT_EQ(a.sim().count(u"ptt 1"), sentBefore);

    // B's terminal closes: its MMTTY is told to close, and that ends B's sidecar.
    busB.post(31);
    EXPECT_TRUE(waitUntil([&] { return readAll(b.file(QStringLiteral("mmttysim.log"))).contains(u"exit"); }, 8000));
    EXPECT_TRUE(sidecarB->waitForExit(15000));
}

TEST(Mmtty, AutoCqKeysOnScheduleAndStopsMidCall)
{
    LocalTerminal t(QStringLiteral("DL1AAA"), freeLoopbackPort(), [](const Profile &p) {
        p.writeFile(u"FKeys.ini", u"RTTY", u"AUTOCQ", u"CQ <CALL> k");
        p.writeFile(u"FKeys.ini", u"RTTY", u"AUTOCQTIME", u"2");
        p.writeFile(u"FKeys.ini", u"RTTY", u"F3", u"");
    });
    ASSERT_TRUE(t.found());
    const Profile &p = t.folder.profile();
    auto keyed = [&] { return int(t.sim().count(u"ptt 1")); };
    auto unkeyed = [&] { return int(t.sim().count(u"ptt 0")); };

    // An empty F-key keys nothing.
    QTest::keyClick(t.terminal.get(), Qt::Key_F3);
    QTest::qWait(300);
    EXPECT_EQ(keyed(), 0);

    QTest::mouseClick(t.terminal->autoCqButton(), Qt::LeftButton);
    EXPECT_EQ(p.readFile(u"tevdigi.ini", u"DATAFROMDIGI", u"COMMAND1", u""), u"OPERATINGHOURON");
    EXPECT_TRUE(t.terminal->session().runMode());   // Auto CQ runs in RUN
    ASSERT_TRUE(waitUntil([&] { return keyed() == 1; }, 3000));
    EXPECT_EQ(t.terminal->autoCqButton()->text(), u"&CQ On");
    ASSERT_TRUE(waitUntil([&] { return unkeyed() == 1; }, 5000));
    QElapsedTimer pause;
    pause.start();
    ASSERT_TRUE(waitUntil([&] { return keyed() == 2; }, 5000));
    EXPECT_GE(pause.elapsed(), 1000);   // the pause runs from the end of the call (two seconds, in half-second steps)
    ASSERT_TRUE(waitUntil([&] { return unkeyed() == 2; }, 5000));
    EXPECT_EQ(keyed(), 2);             // one call per cycle, never two

    // Esc in the middle of the third call: back to receive at once, Auto CQ off.
    ASSERT_TRUE(waitUntil([&] { return keyed() == 3; }, 5000));
    QTest::keyClick(t.terminal.get(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return unkeyed() == 3; }, 2000));
    EXPECT_FALSE(t.terminal->session().autoCq().on());
    EXPECT_EQ(t.terminal->autoCqButton()->text(), u"Auto&CQ");
    for (int half = 0; half < 6; ++half)   // three seconds of the terminal's clock, longer than the pause
        t.terminal->AbbruchTimer_Timer();
    QTest::qWait(300);
    EXPECT_EQ(keyed(), 3);
    EXPECT_TRUE(t.sim().contains(u"sent 6b"));   // "k"
}

TEST(Mmtty, DocksHidesAndRefusesAStranger)
{
    LocalTerminal t(QStringLiteral("DL1AAA"), freeLoopbackPort());
    ASSERT_TRUE(t.found());
    // Plug-in: MMTTY's window is placed over the frame at the top and shown.
    ASSERT_TRUE(waitUntil([&] { return t.sim().contains(u"show 1"); }, 3000)) << t.sim().toStdString();
    EXPECT_TRUE(t.sim().contains(u"pos ") && t.sim().contains(u"size "));
    // A dialog elsewhere hides it, and the host comes to the front.
    MMTTYSichtbar(t.ui, false);
    ASSERT_TRUE(waitUntil([&] { return t.sim().contains(u"show 0"); }, 3000));
    // The host's COMMAND shows it again.
    t.folder.profile().writeFile(u"tevdigi.ini", u"DATAFROMLOG", u"COMMAND", u"MMTTYEINBLENDEN");
    t.terminal->session().DataFromLog_Process();
    ASSERT_TRUE(waitUntil([&] { return t.sim().count(u"show 1") >= 2; }, 3000));

    // Another program announcing itself as MMTTY to our window is not taken:
    // what we send still goes to the MMTTY we started.
    platform::postMessage(u"DummyFormMMTTY", platform::registeredMessage(u"MMTTY"), 32768, 0x7777777);
    platform::flushPosted();
    QTest::qWait(300);
    t.terminal->session().FTaste_Senden(QStringLiteral("TEST"), false);
    ASSERT_TRUE(waitUntil([&] { return t.sim().contains(u"ptt 0"); }, 5000)) << t.sim().toStdString();
    EXPECT_TRUE(t.sim().contains(u"sent 54"));

    // Received NUL, backspace and Esc never reach the text.
    const QString textBefore = t.terminal->rxWindow()->toPlainText();
    for (int code : {8, 27, 0})
        platform::postMessage(u"DummyFormMMTTY", platform::registeredMessage(u"MMTTY"), 32771, code);
    platform::flushPosted();
    QTest::qWait(300);
    EXPECT_EQ(t.terminal->rxWindow()->toPlainText(), textBefore);
}

} // namespace
