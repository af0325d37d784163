// The setup window's rules, Apply, the filter window and the SAMS setup.
#include "sidecar/core/stationwindows.h"
#include "sidecar/trx/link/trxlink.h"
#include "sidecar/trx/ui/filtercontrol.h"
#include "sidecar/trx/ui/samssetup.h"
#include "sidecar/trx/ui/trxsetup.h"
#include "sidecar/trx/ui/trxwindows.h"
#include "tests/harness/harness.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <QTcpServer>

#include <gtest/gtest.h>

using namespace tev;
using namespace testing_support;

namespace {

TEST(TrxSetup, EnablingRules)
{
    // Each case gives whether control is switched on, the type text, and the enabled state
    // expected for each field; the table also serves as the dtr expectation, so RTS and DTR must
    // always agree.
    struct Case { bool on; const char *type; bool address, ptc, modeRead, rts, sams, filter, port; };
    // Only the ICOM types enable the address, and only the "on PTC-II" types enable the PTC field
    // while turning off mode reading, RTS, SAMS and filter; the filter is on only for FT1000MP,
    // FT920 and FT100.
    const Case cases[] = {
        {false, "ICOM", false, false, false, false, false, false, false},
        {true, "ICOM", true, false, true, true, true, false, true},
        {true, "KENWOOD", false, false, true, true, true, false, true},
        {true, "KENWOOD on PTC-II", false, true, false, false, false, false, true},
        {true, "ICOM on PTC-II", true, true, false, false, false, false, true},
        {true, "FT1000MP", false, false, true, true, true, true, true},
        {true, "FT920", false, false, true, true, true, true, true},
        {true, "FT100", false, false, true, true, true, true, true},   // inside "FT1000"
        {true, "FT900", false, false, true, true, true, false, true},
        {true, "FT1000MP on PTC-II", false, true, false, false, false, false, true},
    };
    for (const Case &c : cases) {
        // Labels any failing check with the type text, since the loop alone would not say which
        // case broke.
        SCOPED_TRACE(c.type);
        const SetupEnabling e = setupEnabling(c.on, QString::fromLatin1(c.type));
        EXPECT_EQ(e.address, c.address);
        EXPECT_EQ(e.ptc, c.ptc);
        EXPECT_EQ(e.modeRead, c.modeRead);
        EXPECT_EQ(e.rts, c.rts);
        EXPECT_EQ(e.dtr, c.rts);
        EXPECT_EQ(e.sams, c.sams);
        EXPECT_EQ(e.filter, c.filter);
        EXPECT_EQ(e.port, c.port);
        // The type box itself follows only the on switch, whatever the type.
        EXPECT_EQ(e.type, c.on);
    }
    // The check takes a lower-case type and still accepts it; an empty type gets no filter.
    EXPECT_TRUE(trx::filterCapable(u"ft1000d"));
    EXPECT_FALSE(trx::filterCapable(u""));
}

TEST(TrxSetup, ApplyWritesEveryKeyAndRestartsTheLink)
{
    // The station reads and writes its keys in a temporary folder, so the test can read back what
    // Apply wrote.
    TempStation folder;
    Station station(folder.folders(), folder.profile());
    StationWindows ui{station};
    // Installed before the setup window so that ui.trx(), read after OK, has a link whose settings
    // reflect the restart.
    installTransceiverLink(ui);
    auto *setup = new TrxSetup(ui);
    auto pick = [&](const char *name, const char *value) {
        auto *box = setup->findChild<QComboBox *>(QLatin1String(name));
        // An ASSERT inside the lambda returns only from the lambda: a missing box fails the test
        // but the later steps still run.
        ASSERT_NE(box, nullptr) << name;
        box->setCurrentText(QLatin1String(value));
    };
    setup->findChild<QCheckBox *>(QStringLiteral("TRXSteuerungEin"))->setChecked(true);
    pick("TRXType", "ICOM");
    pick("PollRate", "2");
    pick("RTS", "PTT");
    // Switching on with type ICOM must enable the address field, matching the ICOM row of the
    // table above.
    EXPECT_TRUE(setup->findChild<QLineEdit *>(QStringLiteral("ICOMAdresse"))->isEnabled());
    setup->findChild<QLineEdit *>(QStringLiteral("ICOMAdresse"))->setText(QStringLiteral("94h"));
    setup->findChild<QCheckBox *>(QStringLiteral("TRXTransverter70"))->setChecked(true);
    setup->findChild<QCheckBox *>(QStringLiteral("TRXTransverter2"))->setChecked(true);   // both: 2 m is unchecked
    // The condition never holds, so this only spends its whole timeout before the transverter
    // check.
    waitUntil([] { return false; }, 600);
    EXPECT_FALSE(setup->findChild<QCheckBox *>(QStringLiteral("TRXTransverter2"))->isChecked());
    setup->findChild<QPushButton *>(QStringLiteral("OKBtn"))->click();
    auto trx = [&](const char *key) { return folder.read(QStringLiteral("TRX"), QString::fromLatin1(key)); };
    EXPECT_EQ(trx("TYPE"), u"ICOM");
    EXPECT_EQ(trx("POLLRATE"), u"2");
    EXPECT_EQ(trx("TRXRTS"), u"PTT");
    EXPECT_EQ(trx("ICOMADDRESS"), u"94h");
    EXPECT_EQ(trx("TRXENABLED"), u"1");
    EXPECT_EQ(trx("TRXTRANSVERTER2"), u"0");
    EXPECT_EQ(trx("TRXTRANSVERTER70"), u"1");
    EXPECT_EQ(trx("TEV_TRXCONTROL"), u"0");   // the link was started again: PORT NONE
    // The stored address "94h" reaches the link's settings as "94".
    EXPECT_EQ(ui.trx()->settings().icomAddress, u"94");

    // The sharing switches: the link's servers follow them when it starts again.
    auto *again = new TrxSetup(ui);
    again->findChild<QCheckBox *>(QStringLiteral("RigctldOn"))->setChecked(true);
    again->findChild<QCheckBox *>(QStringLiteral("BroadcastOn"))->setChecked(true);
    // Listening on the local address with no port asks for any free one; the probe closes at the
    // end of the block, leaving that number for the link's server.
    quint16 free = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        free = probe.serverPort();
    }
    // Written before OK so that the link, started again, listens on the free port rather than one
    // a parallel run may hold.
    folder.write(QStringLiteral("RIGCTLD"), QStringLiteral("PORT"), QString::number(free));
    again->findChild<QPushButton *>(QStringLiteral("OKBtn"))->click();
    EXPECT_EQ(folder.read(QStringLiteral("RIGCTLD"), QStringLiteral("ENABLED")), u"1");
    EXPECT_EQ(folder.read(QStringLiteral("BROADCAST"), QStringLiteral("ENABLED")), u"1");
    // Both servers appear as named children of the link only because the switches were on when it
    // started again.
    EXPECT_NE(ui.trx()->findChild<QObject *>(QStringLiteral("broadcast")), nullptr);
    EXPECT_NE(ui.trx()->findChild<QObject *>(QStringLiteral("rigctld")), nullptr);
}

TEST(FilterWindow, ChoicesAndTheAutomaticFilter4)
{
    // These byte sequences are what the simulator is later watched for, so the window's sends can
    // be matched to a choice.
    EXPECT_EQ(trx::filterCommand(0).toHex(), "000000048c");
    EXPECT_EQ(trx::filterCommand(3).toHex(), "000000028c");

    TempStation folder;
    ProgramRun radio(QStringLiteral("radiosim"), {QStringLiteral("--family"), QStringLiteral("ft1000"), QStringLiteral("--echo"),
                                                  QStringLiteral("--link"), folder.file(QStringLiteral("radio"))});
    // The simulator must report its device before the TRX port key points at the link file.
    ASSERT_TRUE(radio.waitForOutput(QStringLiteral("pty "), 5000));
    folder.write(QStringLiteral("TRX"), QStringLiteral("PORT"), folder.file(QStringLiteral("radio")));
    folder.write(QStringLiteral("TRX"), QStringLiteral("TYPE"), QStringLiteral("FT1000D"));
    folder.write(QStringLiteral("TRX"), QStringLiteral("TRXFILTERSETUP"), QStringLiteral("1"));
    // A stored top of -600 lies off the screen; the window is expected to open at 0 instead.
    folder.write(QStringLiteral("TRX"), QStringLiteral("FilterControl.TOP"), QStringLiteral("-600"));
    Station station(folder.folders(), folder.profile());
    StationWindows ui{station};
    installTransceiverLink(ui);
    // With the filter setup key on and an FT1000D type, starting the link opens the filter window.
    ui.trx()->TRX_Initialisierung();
    ASSERT_TRUE(ui.windows.isOpen(u"TRXFilterControl"));
    auto *filter = qobject_cast<FilterControl *>(ui.windows.window(u"TRXFilterControl"));
    EXPECT_EQ(filter->y(), 0);   // a top off the screen becomes 0
    // Choosing index 0 sends its command at once, seen below in the simulator's echo.
    filter->choose(0);
    EXPECT_TRUE(radio.waitForOutput(QStringLiteral("000000048c"), 3000));
    filter->tick();
    filter->tick();
    // Two ticks pass before the window switches to filter 4 by itself, sending index 3's command.
    EXPECT_TRUE(radio.waitForOutput(QStringLiteral("000000028c"), 3000));   // Filter 4 after two ticks
    filter->move(30, 45);
    // Closing after the move must store the window's left position under the TRX section.
    ui.windows.close(u"TRXFilterControl");
    EXPECT_FALSE(folder.read(QStringLiteral("TRX"), QStringLiteral("FilterControl.LEFT")).isEmpty());
    ui.trx()->close();
}

TEST(SamsSetupWindow, OkWritesThePortKeys)
{
    TempStation folder;
    Station station(folder.folders(), folder.profile());
    StationWindows ui{station};
    auto *sams = new SamsSetup(ui);
    sams->findChild<QComboBox *>(QStringLiteral("COMPort"))->setCurrentText(QStringLiteral("COM4"));
    sams->findChild<QComboBox *>(QStringLiteral("BaudRate"))->setCurrentText(QStringLiteral("4800"));
    // Accept writes the chosen port and rate, plus stop bits of 1 that the test never set.
    sams->accept();
    EXPECT_EQ(folder.read(QStringLiteral("SAMS"), QStringLiteral("PORT")), u"COM4");
    EXPECT_EQ(folder.read(QStringLiteral("SAMS"), QStringLiteral("BAUD")), u"4800");
    EXPECT_EQ(folder.read(QStringLiteral("SAMS"), QStringLiteral("STOPBITS")), u"1");
    delete sams;
    // A port the list lacks (written by the host) is shown and kept as it is.
    folder.write(QStringLiteral("SAMS"), QStringLiteral("PORT"), QStringLiteral("COM22"));
    sams = new SamsSetup(ui);
    // A host-written port missing from the list is shown as it is, and accept keeps it along with
    // the rate from the first window.
    EXPECT_EQ(sams->findChild<QComboBox *>(QStringLiteral("COMPort"))->currentText(), u"COM22");
    sams->accept();
    EXPECT_EQ(folder.read(QStringLiteral("SAMS"), QStringLiteral("PORT")), u"COM22");
    EXPECT_EQ(folder.read(QStringLiteral("SAMS"), QStringLiteral("BAUD")), u"4800");
    delete sams;
}

} // namespace
