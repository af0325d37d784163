// The terminal's setup window against an open terminal: what it shows per
// modem, what Apply writes and hands to the running terminal and modem, the
// keyer's PTT port left alone, a new modem only at the next opening, a new
// shift re-initialising the PTC on ptcsim.
#include "common/messagebox.h"
#include "sidecar/digital/link/mmvarimodem.h"
#include "sidecar/digital/ui/tevdigi.h"
#include "sidecar/digital/ui/tevdigisetup.h"
#include "tests/digital/terminal_station.h"
#include "tests/harness/harness.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

using namespace tev;
using namespace testing_support;

namespace {

// Looks a child up by object name. When it is missing, the failure names the widget and the helper
// returns nullptr.
template <typename W> W *child(QWidget *w, const char *name)
{
    auto *c = w->findChild<W *>(QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// Clicks the button as a user would, so its clicked and toggled handlers run.
void choose(QWidget *w, const char *option)
{
    child<QAbstractButton>(w, option)->click();
}

TEST(TerminalSetup, ApplyReachesTheRunningTerminalAndLeavesTheKeyersPort)
{
    // Set by the factory when the terminal creates its MMVARI modem.
    LoopbackMmvari *control = nullptr;
    // The modem gets a loopback control that records every call it receives. The factory is reset
    // at the end so that other tests get the default control.
    MmvariModem::setControlFactory([&control] {
        auto c = std::make_unique<LoopbackMmvari>();
        control = c.get();
        return c;
    });
    TerminalStation s(QStringLiteral("DL7TEV"), QStringLiteral("1"), QStringLiteral("C"));
    const Profile &p = s.profile();
    // Written before readSettings, so the station starts with the keyer on COM3 and the test can
    // watch what happens to that port.
    p.write(u"CW-PTT", u"PORTNUMBER", u"COM3");   // the keyer's port
    s.readSettings();
    installDigitalTerminal(s.ui);
    s.ui.windows.open(u"Tevdigi");
    auto *terminal = qobject_cast<Tevdigi *>(s.ui.windows.window(u"Tevdigi"));
    ASSERT_NE(terminal, nullptr);
    // The factory ran, so opening the terminal created the MMVARI modem.
    ASSERT_NE(control, nullptr);

    s.ui.windows.open(u"TevdigiSetup");
    auto *setup = qobject_cast<TevdigiSetup *>(s.ui.windows.window(u"TevdigiSetup"));
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->windowTitle(), u"Tevdigi Setup");
    EXPECT_EQ(child<QPushButton>(setup, "OK")->text(), u"NT 19");
    // What shows follows the terminal's modem, then a clicked option.
    EXPECT_TRUE(child<QWidget>(setup, "MMTTYSetup")->isHidden());
    EXPECT_FALSE(child<QWidget>(setup, "DeviceIDFrame")->isHidden());
    EXPECT_TRUE(child<QWidget>(setup, "ModemComPortFrame")->isHidden());
    choose(setup, "DigiModul0");
    EXPECT_TRUE(child<QWidget>(setup, "DeviceIDFrame")->isHidden());
    EXPECT_TRUE(child<QWidget>(setup, "PTTPortFrame")->isHidden());
    EXPECT_FALSE(child<QWidget>(setup, "MMTTYPlugIn")->isHidden());
    choose(setup, "DigiModul2");
    EXPECT_FALSE(child<QWidget>(setup, "ModemComPortFrame")->isHidden());
    EXPECT_FALSE(child<QWidget>(setup, "ShiftFrame")->isHidden());
    // The test goes back to the terminal's modem, so the Apply below changes the running modem in
    // place.
    choose(setup, "DigiModul1");

    // Same modem: the switches, the look and MMVARI's settings at once.
    child<QCheckBox>(setup, "RufzeichenUebernehmen")->setChecked(false);
    child<QComboBox>(setup, "Shift")->setCurrentText(QStringLiteral("200"));
    child<QComboBox>(setup, "DeviceID")->setCurrentText(QStringLiteral("2"));
    child<QComboBox>(setup, "Plus")->setCurrentText(QStringLiteral("SF3"));
    child<QComboBox>(setup, "COMPort")->setCurrentText(QStringLiteral("COM4"));
    choose(setup, "PTTLine1");
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSizeF(9.6);
    setup->setButtonFont(f);
    choose(setup, "ButtonHight2");
    // Cleared so that only the calls made by Apply are checked.
    control->calls.clear();
    child<QPushButton>(setup, "Apply")->click();
    EXPECT_EQ(p.readFile(u"tevdigi.ini", u"SETUP", u"CALLTAKEOVER", u""), u"0");
    EXPECT_EQ(p.readFile(u"tevdigi.ini", u"SETUP", u"SHIFT", u""), u"200");
    EXPECT_EQ(p.readFile(u"tevdigi.ini", u"NUMBLOCKKEYS", u"PLUS", u""), u"SF3");
    EXPECT_EQ(p.readFile(u"tevdigi.ini", u"NUMBLOCKKEYS", u"DEL", u""), u"F4");
    // The font set at 9.6 points is stored as 10.
    EXPECT_EQ(p.readFile(u"tevdigi.ini", u"BUTTONFONT", u"FONTSIZE", u""), u"10");
    // The port chosen in this window is written to the keyer's section.
    EXPECT_EQ(p.read(u"CW-PTT", u"PORTNUMBER", u""), u"COM4");   // chosen here
    // Each expected call must be among those the loopback recorded. On a failure, all recorded
    // calls are printed.
    for (const char *call : {"set 0:33[-1]=COM4", "set 0:46[-1]=200", "set 0:92[0]=200", "set 0:19[-1]=2",
                             "set 0:95[0]=false", "set 0:95[1]=true"})
        EXPECT_TRUE(control->calls.contains(QLatin1String(call))) << call << "\n" << control->calls.join(u'\n').toStdString();
    EXPECT_EQ(terminal->fKey(1)->font().pointSize(), 10);
    // The F-key takes the new font, and its height matches the run button's.
    EXPECT_EQ(terminal->fKey(1)->height(), terminal->spRunButton()->height());
    // The held switch: a call after DE is no longer taken.
    for (QChar c : QStringLiteral("RYRYRYRYRYRYRYRYRYRYRYRY CQ DE K1ABC K\r"))
        terminal->session().AddChar(QString(c));
    EXPECT_EQ(p.readFile(u"tevdigi.ini", u"DATAFROMDIGI", u"RXCALL", u"-"), u"-");

    // The transceiver's port keys the transmitter: the keyer's port stays.
    child<QCheckBox>(setup, "UseTRXComPort")->click();
    // With the transceiver's port keying, the window's port shows NONE and is disabled, and its
    // setup button is enabled.
    EXPECT_EQ(child<QComboBox>(setup, "COMPort")->currentText(), u"NONE");
    EXPECT_FALSE(child<QComboBox>(setup, "COMPort")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(setup, "SetupTRXComPort")->isEnabled());
    child<QPushButton>(setup, "Apply")->click();
    EXPECT_EQ(p.readFile(u"tevdigi.ini", u"SETUP", u"PTTWITHTRXCOM", u""), u"1");
    // Applying with the transceiver's port keeps the keyer's port as it was.
    EXPECT_EQ(p.read(u"CW-PTT", u"PORTNUMBER", u""), u"COM4");

    // A style chosen in the window: its seven keys, used for the next call.
    QFont dupe(QStringLiteral("DejaVu Sans Mono"));
    dupe.setPointSize(12);
    dupe.setBold(true);
    dupe.setStrikeOut(true);
    // Style 1 is written under the ColorDupe keys, as the three checks below show.
    setup->setStyle(1, dupe, QColor(255, 0, 0));
    EXPECT_EQ(p.readFile(u"tevdigi.ini", u"COLOR", u"FORECOLOR-ColorDupe", u""), u"255");
    EXPECT_EQ(p.readFile(u"tevdigi.ini", u"COLOR", u"STRIKE-ColorDupe", u""), u"1");
    EXPECT_EQ(p.readFile(u"tevdigi.ini", u"COLOR", u"FONTSIZE-ColorDupe", u""), u"12");

    // Another modem: said, and the terminal keeps its own until it opens again.
    clearRecordedBoxes();
    choose(setup, "DigiModul2");
    child<QPushButton>(setup, "OK")->click();
    // Choosing another modem and pressing OK shows a message box, which the harness records.
    EXPECT_TRUE(recordedBoxes().join(u'\n').contains(u"NT 22")) << recordedBoxes().join(u'\n').toStdString();
    EXPECT_EQ(p.readFile(u"tevdigi.ini", u"SETUP", u"DIGIMODUL", u""), u"2");
    // The running terminal keeps its MMVARI modem, although the setting already names modem 2.
    EXPECT_EQ(terminal->session().modemKind(), 1);
    EXPECT_NE(qobject_cast<MmvariModem *>(terminal->session().modem()), nullptr);
    EXPECT_FALSE(setup->isVisible());
    terminal->close();
    // The factory is reset so that later tests create the default MMVARI control.
    MmvariModem::setControlFactory({});
}

TEST(TerminalSetup, ANewShiftReinitialisesThePtc)
{
    TerminalStation s(QStringLiteral("DL7TEV"), QStringLiteral("2"), QStringLiteral("C"));
    // The PTC simulator links to a file in the station's folder. ports.ini then maps COM5 to that
    // file.
    ProgramRun sim(QStringLiteral("ptcsim"), {QStringLiteral("--link"), s.folder.file(QStringLiteral("ptc"))});
    // The link must exist before the terminal opens the port.
    ASSERT_TRUE(sim.waitForOutput(QStringLiteral("pty "), 5000));
    const Profile &p = s.profile();
    p.writeFile(u"ports.ini", u"PORTS", u"COM5", s.folder.file(QStringLiteral("ptc")));
    p.writeFile(u"tevdigi.ini", u"MODEM", u"PORT", u"COM5");
    s.readSettings();
    installDigitalTerminal(s.ui);
    s.ui.windows.open(u"Tevdigi");
    // This simulator output appears once the terminal has initialised the PTC at opening, so the
    // setup changes below start from a known state.
    ASSERT_TRUE(sim.waitForOutput(QStringLiteral("SPACE  2295"), 5000));
    s.ui.windows.open(u"TevdigiSetup");
    auto *setup = qobject_cast<TevdigiSetup *>(s.ui.windows.window(u"TevdigiSetup"));
    ASSERT_NE(setup, nullptr);
    // For the PTC, the device ID is hidden and the modem port is shown, preset from the MODEM
    // section.
    EXPECT_TRUE(child<QWidget>(setup, "DeviceIDFrame")->isHidden());
    EXPECT_FALSE(child<QWidget>(setup, "ModemComPortFrame")->isHidden());
    EXPECT_EQ(child<QComboBox>(setup, "COMPortModem")->currentText(), u"COM5");
    child<QComboBox>(setup, "BaudRateModem")->setCurrentText(QStringLiteral("19200"));
    child<QComboBox>(setup, "Shift")->setCurrentText(QStringLiteral("200"));
    // apply() is called directly, without a button click.
    setup->apply();
    // The new output shows that the PTC was initialised again after the shift changed.
    EXPECT_TRUE(sim.waitForOutput(QStringLiteral("SPACE  2325"), 5000)) << sim.output().toStdString();
    EXPECT_EQ(p.readFile(u"tevdigi.ini", u"MODEM", u"PORT", u""), u"COM5");
    EXPECT_EQ(p.readFile(u"tevdigi.ini", u"MODEM", u"BAUD", u""), u"19200");
    EXPECT_EQ(p.read(u"MODEM", u"BAUD", u"none"), u"none");   // the modem's own file, not TEVLOG.INI
    // The setup window is closed first, then the terminal.
    setup->close();
    s.ui.windows.close(u"Tevdigi");
}

} // namespace
