// The terminal window on ptcsim: a function key's macro goes out and comes
// back as received text, typed text goes out only while transmitting, the
// transmit state follows the controller, the host's requests of command 51,
// the keys for the host, the ".rx" file with its last line at close.
#include "common/messagebox.h"
#include "sidecar/core/stationwindows.h"
#include "sidecar/digital/link/digimodem.h"
#include "sidecar/digital/ui/tevdigi.h"
#include "tests/digital/terminal_station.h"
#include "tests/harness/harness.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

using namespace tev;
using namespace testing_support;

namespace {

TEST(Terminal, OnTheSimulatedPtc)
{
    TerminalStation s(QStringLiteral("DL7TEV"), QStringLiteral("2"), QStringLiteral("C"));
    TempStation &folder = s.folder;
    Station &station = s.station;
    StationWindows &ui = s.ui;
    ProgramRun sim(QStringLiteral("ptcsim"), {QStringLiteral("--link"), folder.file(QStringLiteral("ptc"))});
    ASSERT_TRUE(sim.waitForOutput(QStringLiteral("pty "), 5000));
    const Profile &p = folder.profile();
    p.writeFile(u"ports.ini", u"PORTS", u"COM5", folder.file(QStringLiteral("ptc")));
    p.writeFile(u"tevdigi.ini", u"MODEM", u"PORT", u"COM5");
    p.writeFile(u"tevdigi.ini", u"SETUP", u"SAVERECEIVEDTEXT", u"1");
    p.writeFile(u"FKeys.ini", u"C", u"F1", u"CQ TEST DE <CALL> <CALL> K<CR>");
    p.writeFile(u"FKeys.ini", u"C", u"F1K", u"CQ");
    p.write(u"LASTSETUP", u"LOGFILE", u"TEST.log");
    p.write(u"LASTSETUP", u"ACTUAL-UTC", u"12:34");
    QDir().mkpath(station.folders.LogPath);
    s.readSettings();

    auto terminal = std::make_unique<Tevdigi>(ui);
    terminal->show();
    EXPECT_EQ(terminal->windowTitle(), u"Tevdigi V1.10");
    EXPECT_EQ(p.readFile(u"tevdigi.ini", u"SETUP", u"ON", u""), u"1");
    EXPECT_EQ(p.readFile(u"tevdigi.ini", u"DATAFROMDIGI", u"COMMAND", u""), u"SPRUNOFF");   // opens in S+P
    ASSERT_TRUE(sim.waitForOutput(QStringLiteral("cmd TR 0"), 3000));
    EXPECT_EQ(terminal->fKey(1)->text(), u"CQ");

    // F1: out on the air, back as received text; the transmitter on and off again.
    QTest::mouseClick(terminal->fKey(1), Qt::LeftButton);
    EXPECT_TRUE(terminal->txWindow()->toPlainText().contains(u"CQ TEST DE DL7TEV DL7TEV K"));
    ASSERT_TRUE(waitUntil([&] { return terminal->rxWindow()->toPlainText().contains(u"DL7TEV K"); }, 10000))
        << terminal->rxWindow()->toPlainText().toStdString();
    ASSERT_TRUE(waitUntil([&] { return !terminal->session().transmitting(); }, 5000));
    EXPECT_TRUE(sim.output().contains(u"transmit\nreceive") || sim.output().contains(u"receive"));

    // Typed text goes out only while transmitting: Page Up, keys, Esc.
    QTest::keyClicks(terminal->txWindow(), QStringLiteral("xy"));
    QTest::keyClick(terminal->txWindow(), Qt::Key_PageUp);
    ASSERT_TRUE(waitUntil([&] { return terminal->session().transmitting(); }, 3000));
    QTest::keyClicks(terminal->txWindow(), QStringLiteral("qrz"));
    ASSERT_TRUE(waitUntil([&] { return terminal->rxWindow()->toPlainText().endsWith(u"QRZ"); }, 5000))
        << terminal->rxWindow()->toPlainText().toStdString();
    EXPECT_FALSE(terminal->rxWindow()->toPlainText().contains(u"XY"));
    QTest::keyClick(terminal->txWindow(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !terminal->session().transmitting(); }, 3000));

    // The host's requests (command 51) and the keys for the host.
    p.writeFile(u"tevdigi.ini", u"DATAFROMLOG", u"MSGBOX", u"QSO saved");
    p.writeFile(u"tevdigi.ini", u"DATAFROMLOG", u"COMMAND", u"SPRUNON");
    terminal->session().DataFromLog_Process();
    EXPECT_TRUE(recordedBoxes().join(u'\n').contains(u"QSO saved"));
    EXPECT_EQ(p.readFile(u"tevdigi.ini", u"DATAFROMLOG", u"MSGBOX", u"-"), u"");
    EXPECT_TRUE(terminal->session().runMode());
    EXPECT_EQ(terminal->spRunButton()->text(), u"Run");
    QTest::keyClick(terminal.get(), Qt::Key_F11);
    EXPECT_EQ(p.readFile(u"tevdigi.ini", u"DATAFROMDIGI", u"WIPE", u""), u"1");
    QTest::keyClick(terminal.get(), Qt::Key_M, Qt::AltModifier);
    EXPECT_EQ(p.readFile(u"tevdigi.ini", u"DATAFROMDIGI", u"COMMAND", u""), u"MULTIWINDOWS");
    terminal->AbbruchTimer_Timer();
    EXPECT_EQ(p.readFile(u"tevdigi.ini", u"DATAFROMDIGI", u"MODE", u""), u"RTTY");

    // 100 KB without a line end in one block: the view stays bounded.
    terminal->session().AddChar(QString(100 * 1024, u'x') + u'\r', true);
    EXPECT_LE(terminal->rxWindow()->toPlainText().size(), digital::ReceivedText::kLimit);
    EXPECT_TRUE(terminal->rxWindow()->toPlainText().endsWith(u"xxx\n"));

    // A station calls; at close the last line is saved too.
    sim.send("air CQ CQ DE DL1ABC PSE K\n");
    // The line's end may come in a later piece: wait for it, or "TU 73" joins the line.
    ASSERT_TRUE(waitUntil([&] { return terminal->rxWindow()->toPlainText().contains(u"DL1ABC PSE K\n"); }, 8000));
    terminal->session().AddChar(QStringLiteral("TU 73"));
    terminal->close();
    EXPECT_EQ(p.readFile(u"tevdigi.ini", u"SETUP", u"ON", u""), u"0");
    ASSERT_TRUE(sim.waitForOutput(QStringLiteral("cmd CHO 25"), 3000));
    QFile rx(station.folders.LogPath + QStringLiteral("TEST.rx"));
    ASSERT_TRUE(rx.open(QIODevice::ReadOnly));
    const QString saved = QString::fromLatin1(rx.readAll());
    EXPECT_TRUE(saved.contains(u"CQ CQ DE DL1ABC PSE K\r\n")) << saved.toStdString();
    EXPECT_TRUE(saved.startsWith(u"12:34: CQ TEST DE DL7TEV DL7TEV K\r\n"));
    EXPECT_TRUE(saved.endsWith(u"12:34: TU 73\r\n")) << saved.toStdString();
}

} // namespace
