/*
 * A hidden command window for one radio, the first or the second. It listens on a message window
 * named DummyForm1 or DummyForm2 and runs the host's command codes: opening windows from a table,
 * setting flags, or calling a subsystem's registered action. open starts the bus and a timer. Each
 * tick reads the start key, marks the sidecar as running, refreshes the host data, closes windows
 * whose switch key reads 0, and, on the first radio only, follows the host's minimise state. The
 * tick calls shutDown when a command has asked for program end, or when watching is on and the
 * host is gone.
 */
#include "sidecar/core/commandwindow.h"

#include "common/errors.h"
#include "common/keys/onlinelogging.h"
#include "common/keys/setup.h"
#include "common/keys/temp.h"
#include "common/keys/tevdigi.h"
#include "common/platform/host.h"
#include "common/profile.h"
#include "common/ui/windowplace.h"
#include "common/utilities.h"
#include "sidecar/core/stationwindows.h"

#include <QWidget>

namespace tev {

// A window in this table is closed when its key reads 0; the MultiWin row also closes
// MultiWinSetup.
const std::array<SwitchKey, 10> kWindowSwitchKeys{{
    {keys::setup::CALLARRAYCHECKON, u"CallArrayCheck", nullptr},
    {keys::setup::CALLCHECKON, u"CallCheck", nullptr},
    {keys::setup::DXCCCHECKON, u"DXCCCheck", nullptr},
    {keys::onlinelogging::WINDOWON, u"eqsl", nullptr},
    {keys::setup::MULTILISTCHECKON, u"MultiListCheck", nullptr},
    {keys::setup::NETTALKON, u"NetTalk", nullptr},
    {keys::setup::STATECHECKON, u"StateCheck", nullptr},
    {keys::setup::ZONECHECKON, u"ZoneCheck", nullptr},
    {keys::setup::PRCHECKON, u"PR_Form", nullptr},
    {keys::setup::AVAILABLEMULTION, u"MultiWin", u"MultiWinSetup"},
}};

// The windows minimised and restored along with the host's visibility.
const std::array<const char16_t *, 15> kFollowingWindows{
    u"BandMap",   u"BandMap2", u"BandMap3",   u"CallArrayCheck", u"CallCheck",  u"DXCCCheck",
    u"eqsl",      u"MultiListCheck", u"MultiWin", u"NetTalk",     u"PR_Form",    u"Tevdigi",
    u"StateCheck", u"TRXFilterControl", u"ZoneCheck"};

// Searched before the switch in runCommand, so a code listed here always opens its window and
// never reaches commandActions.
const std::array<OpenCommand, 18> kOpenCommands{{
    {4, u"ADIFComment"}, {5, u"CallKom"},        {6, u"CallCheck"},  {7, u"NetTalk"},
    {8, u"StateCheck"},  {9, u"MultiListCheck"}, {10, u"DXCCCheck"}, {11, u"CallArrayCheck"},
    {12, u"ZoneCheck"},  {13, u"eqsl"},          {14, u"BandMap"},   {15, u"BandMap2"},
    {16, u"BandMap3"},   {17, u"ConDef"},        {20, u"MultiWin"},  {21, u"PR_Form"},
    {23, u"TRXSetup"},   {30, u"Tevdigi"},
}};

CommandWindow::CommandWindow(StationWindows &ui, bool secondRadio)
    : m_ui(ui), m_station(ui.station), m_second(secondRadio),
      m_bus(secondRadio ? QStringLiteral("DummyForm2") : QStringLiteral("DummyForm1"))
{
    connect(&m_bus, &platform::MessageWindow::messageReceived, this,
            [this](quint32 msg, quint64 wParam, qint64) { TevLog_Messages(msg, wParam); });
    m_timer1.setInterval(secondRadio ? 537 : 535);
    connect(&m_timer1, &QTimer::timeout, this, &CommandWindow::Timer1_Timer);
    // Registered with isOpen and close, so the window registry can query and close this hidden
    // window like the others.
    ui.windows.registerHidden(title(), [this] { return isOpen(); }, [this] { close(); });
}

CommandWindow::~CommandWindow() = default;

bool CommandWindow::open()
{
    // If the bus fails to open, neither the timer nor SIDECARRUN is touched.
    if (!m_bus.open())
        return false;
    m_station.profile.write(keys::temp::SIDECARRUN, u"1");
    m_timer1.start();
    return true;
}

void CommandWindow::close()
{
    // Returns early when the bus is not open, so closed is emitted once per open.
    if (!m_bus.isOpen())
        return;
    m_timer1.stop();
    m_station.profile.write(keys::temp::SIDECARRUN, u"0");
    m_bus.close();
    Q_EMIT closed();
}

void CommandWindow::TevLog_Messages(quint32 msg, quint64 wParam)
{
    if (msg != kHostCommandMessage)
        return;
    guarded(ErrorStyle::Short, u"TevLog_Messages", Where::text(QStringLiteral("Haupt")),
            [&] { runCommand(wParam > 0xFFFF ? -1 : int(wParam)); });
}

void CommandWindow::runCommand(int code)
{
    for (const OpenCommand &c : kOpenCommands) {
        if (c.code == code) {
            m_ui.windows.open(QStringView(c.window));
            return;
        }
    }
    switch (code) {
    case 3:
        // Turns on the host liveness check in Timer1_Timer.
        m_ui.Host_Watch = true;
        return;
    case 31:
        m_ui.windows.close(u"Tevdigi");
        m_station.profile.write(keys::tevdigi::ON, u"0");
        return;
    case 255:
        // Acted on at the next tick, which calls shutDown.
        m_ui.Program_Ending = true;
        return;
    default:
        break;
    }
    // Procedures of the subsystems (1, 2, 22, 24, 25, 26, 27, 50, 51).
    if (const auto it = m_ui.commandActions.find(code); it != m_ui.commandActions.end() && it->second)
        it->second();
}

void CommandWindow::Window_Switch_Off()
{
    for (const SwitchKey &row : kWindowSwitchKeys) {
        // A nonzero key means the window stays; only a key reading 0 closes it.
        if (m_station.profile.read(row.key) != 0)
            continue;
        for (const char16_t *window : {row.window, row.secondWindow})
            if (window && m_ui.windows.isOpen(QStringView(window)))
                m_ui.windows.close(QStringView(window));
    }
}

void CommandWindow::FensterMinimierenMaximieren()
{
    guarded(ErrorStyle::Long, u"FensterMinimierenMaximieren", Where::form(QStringLiteral("DummyForm1")), [&] {
        m_ui.Host_Visibility = m_station.profile.read(keys::setup::TEVLOGISVISIBLE);
        // Acts only when TEVLOGISVISIBLE changes; a value of 2 minimises the following windows,
        // any other value restores them.
        if (m_ui.Host_Visibility == m_seenVisibility)
            return;
        m_seenVisibility = m_ui.Host_Visibility;
        const bool minimised = m_ui.Host_Visibility == 2;
        QList<QWidget *> following;
        for (const char16_t *name : kFollowingWindows)
            if (QWidget *w = m_ui.windows.window(QStringView(name)))
                following.append(w);
        for (QWidget *w : following)
            w->setWindowState(minimised ? (w->windowState() | Qt::WindowMinimized)
                                        : (w->windowState() & ~Qt::WindowMinimized));
        MMTTYSichtbar(m_ui, !minimised);
        for (QWidget *w : following)
            ShowInTaskbarForm(w, !minimised);
    });
}

void CommandWindow::Timer1_Timer()
{
    StationWindows &ui = m_ui;
    Station &s = m_station;
    const Profile &p = s.profile;
    guarded(ErrorStyle::Long, u"Timer1_Timer", Where::form(title()), [&] {
        const QString start = p.read(keys::temp::SIDECARPRGSTART);
        // The key is read before it is cleared, so "ENDE" or the cleanup request acts once. The
        // second radio clears it on every tick; the first only when it holds something.
        if (m_second || !start.isEmpty())
            p.write(keys::temp::SIDECARPRGSTART, u"");
        if (start == u"ENDE")
            ui.Program_Ending = true;
        else if (start == u"TevLPT_Register_Keys_loeschen")
            Driver_Key_Cleanup(p);

        // Rewritten on every tick, so SIDECARRUN reads 1 while the timer runs.
        p.write(keys::temp::SIDECARRUN, u"1");
        ui.Link_Running = true;

        s.host.refresh(p, s.SO2R_Mode);
        if (m_second)
            ui.Host_Visibility = p.read(keys::setup::TEVLOGISVISIBLE);

        Window_Switch_Off();
        // Only the first radio follows the host's minimise state; the second only records
        // Host_Visibility.
        if (!m_second)
            FensterMinimierenMaximieren();
    });

    // Outside the guarded block, so the end test runs even when the tick's work threw; the host is
    // checked only after command 3 set Host_Watch.
    const bool hostGone = ui.Host_Watch && !platform::hostAlive(p);
    if (ui.Program_Ending || hostGone)
        shutDown();
}

void CommandWindow::shutDown()
{
    StationWindows &ui = m_ui;
    Station &s = m_station;
    ui.Link_Running = false;
    Window_Switch_Off();
    // Window_Switch_Off runs first, then every window is closed, and only after that are the run
    // keys cleared and the bus closed.
    Close_All_Windows(ui.windows, ui.shutdownHooks, ui.Program_Ending);
    s.profile.write(keys::temp::SIDECARPRGSTART, u"");
    s.profile.write(keys::temp::SIDECARRUN, u"0");
    ui.windows.close(u"DummyFormMMTTY");
    ui.windows.close(u"DummyFormMMTTY2");
    close();
}

} // namespace tev
