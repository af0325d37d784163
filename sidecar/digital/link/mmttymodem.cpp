/*
 * Drives the MMTTY program through a registered window message and its own message window. open()
 * makes the window (DummyFormMMTTY, or DummyFormMMTTY2 for the second radio), starts supervision,
 * and a second later starts the program with that window's handle. MMTTY answers with its own
 * handle, which is accepted only from a descendant of the started process. After that,
 * SendenAnMMTTY posts every outgoing command to that handle while the modem is selected. Two
 * timers run alongside: the startup timer watches for the handle, and the supervision timer calls
 * closeAll once the profile says MMTTY is off or the host window is gone.
 */
#include "sidecar/digital/link/mmttymodem.h"

#include "common/keys/setup.h"
#include "common/keys/tevdigi.h"
#include "common/messagebox.h"
#include "common/platform/host.h"
#include "common/platform/windowbus.h"
#include "common/profile.h"
#include "sidecar/digital/mmtty.h"

#include <QFileInfo>

namespace tev {

namespace mmtty = digital::mmtty;

// Only configures the timers; open() and startProgram() start them.
MmttyModem::MmttyModem(const Profile &profile, bool secondRadio, QObject *parent)
    : DigiModem(parent), m_profile(profile), m_secondRadio(secondRadio)
{
    // At 100 ms per tick and 50 tries in lookForWindow, MMTTY has about 5 s to announce its
    // handle.
    m_startup.setInterval(100);
    connect(&m_startup, &QTimer::timeout, this, &MmttyModem::lookForWindow);
    m_supervision.setInterval(secondRadio ? 531 : 533);
    connect(&m_supervision, &QTimer::timeout, this, &MmttyModem::supervise);
}

MmttyModem::~MmttyModem()
{
    // MMTTY was told to close; a program that ignored it does not outlive us.
    // The modem lives with the program: this runs after the event loop has
    // ended, so MMTTY's half second to save its settings holds up nothing.
    if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(500))
        m_process.kill();
}

quint32 MmttyModem::receivingHandle() const { return m_window ? m_window->handle() : 0; }

// The modem is selected before anything else, so a reopen reselects the MMTTY already running
// without starting another.
bool MmttyModem::open()
{
    m_selected = true;
    if (m_window)
        return true;   // MMTTY is known (or still starting) in this process
    // A new window means a new MMTTY, so any handle from an earlier one is dropped.
    m_wnd = 0;
    m_window = std::make_unique<platform::MessageWindow>(m_secondRadio ? QStringLiteral("DummyFormMMTTY2")
                                                                      : QStringLiteral("DummyFormMMTTY"));
    if (!m_window->open()) {
        Message_Box(QStringLiteral("The window ") + m_window->title()
                    + QStringLiteral(" is held by another program: MMTTY cannot be started."));
        // Dropping the window lets a later open() try again instead of returning early.
        m_window.reset();
        m_selected = false;
        return false;
    }
    connect(m_window.get(), &platform::MessageWindow::messageReceived, this, &MmttyModem::MMTTY_Message);
    // Plug-in mode holds only when the setting reads exactly 1, and it is read only when the
    // window is first made.
    m_plugIn = m_profile.read(keys::tevdigi::MMTTYPLUGIN) == 1;
    // MMTTY_Message ignores every message whose number differs from this registered one.
    m_message = platform::registeredMessage(mmtty::kMessageName);
    m_supervision.start();
    // The start waits on timers, never in a nested loop: a close meanwhile
    // just ends them with this object.
    QTimer::singleShot(1000, this, &MmttyModem::startProgram);
    return true;
}

// On a bad setting it returns before the startup timer starts, so no "Couldn't find" message
// follows; the window stays, so later open() calls return early and do not retry.
void MmttyModem::startProgram()
{
    const QString program = m_profile.read(keys::tevdigi::MMTTYPROGRAM).trimmed();
    const QFileInfo info(program);
    if (program.isEmpty() || !info.isAbsolute() || !info.isExecutable()) {
        Message_Box(QStringLiteral("MMTTY is not set up: tevdigi.ini SETUP/MMTTYPROGRAM must name the program "
                                   "(a full path) that runs MMTTY. Now: \"")
                    + program + u'"');
        return;
    }
    m_process.setProgram(program);
    // The window handle in the arguments tells MMTTY where to post its announcement and events.
    m_process.setArguments(mmtty::startArguments(m_plugIn, m_window->handle()));
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.start();
    m_tries = 0;
    m_startup.start();
}

// Called every 100 ms; the 50th try without a handle gives up with a message, and a known handle
// ends polling quietly.
void MmttyModem::lookForWindow()
{
    if (m_wnd != 0) {
        m_startup.stop();
        return;
    }
    if (++m_tries >= 50) {
        m_startup.stop();
        Message_Box(QStringLiteral("Couldn't find the MMTTYhWnd !"));
    }
}

// Walks the parent chain from the sender, at most 16 steps, stopping at pid 1 or 0. Example:
// sender 1234 whose parent 1200 is our child gives true on the second step. A process id of 0
// means the program is not running, so the answer is false.
bool MmttyModem::startedByUs(quint32 pid) const
{
    const quint32 child = quint32(m_process.processId());
    if (child == 0)
        return false;
    // The program named in the setting may be a starter (a script, Wine) whose
    // descendant speaks for MMTTY.
    for (int depth = 0; pid > 1 && depth < 16; ++depth, pid = platform::parentProcess(pid))
        if (pid == child)
            return true;
    return false;
}

void MmttyModem::MMTTY_Message(quint32 msg, quint64 wParam, qint64 lParam)
{
    if (msg != m_message)
        return;
    switch (wParam) {
    case mmtty::AnnounceHandle: {
        // Only the MMTTY we started may take this window: with two radios the
        // other terminal's MMTTY must never re-wire ours.
        if (!startedByUs(m_window->senderPid()))
            return;
        // Only the first announcement marks MMTTY/ON, asks for MMTTY's handle, clears the transmit
        // state and emits mmttyFound. Later announcements only send our handle back.
        const bool first = m_wnd == 0;
        m_wnd = quint32(lParam);
        platform::postToHandle(m_wnd, m_message, mmtty::Handle, m_window->handle());
        if (first) {
            m_profile.write(keys::tevdigi::MMTTY_ON, u"1");
            platform::postToHandle(m_wnd, m_message, mmtty::ReqHandle, 0);
            m_transmitting = false;
            Q_EMIT mmttyFound();
        }
        return;
    }
    case mmtty::RxChar:
        // Characters count only once the handle is known; the low byte becomes the character, so
        // lParam 0x41 gives "A".
        if (m_wnd != 0 && mmtty::shownCharacter(lParam))
            Q_EMIT received(QString(QChar(char16_t(lParam & 0xFF))), false);
        return;
    case mmtty::PttEvent:
        if (m_wnd != 0)
            MMTTY_PTT(int(lParam & 0xFFFF));
        return;
    default: return;
    }
}

void MmttyModem::MMTTY_PTT(int state)
{
    if (state != 0 && state != 1)
        return;
    m_transmitting = state == 1;
    reportPtt(m_transmitting);
}

// Nothing is sent while unselected. Exit also writes MMTTY/ON "0" and deselects, so further sends
// are dropped until open().
void MmttyModem::SendenAnMMTTY(quint32 wParam, qint64 lParam)
{
    if (!m_selected)
        return;
    platform::postToHandle(m_wnd, m_message, wParam, lParam);
    if (wParam == mmtty::Exit) {
        m_profile.write(keys::tevdigi::MMTTY_ON, u"0");
        m_selected = false;
    }
}

// The supervision timer keeps running; because Exit sets MMTTY/ON to "0", its next check calls
// closeAll.
void MmttyModem::close()
{
    m_startup.stop();
    SendenAnMMTTY(mmtty::Exit, 0);
    macroDropped();
}

void MmttyModem::transmitOn() { SendenAnMMTTY(mmtty::Ptt, mmtty::Transmit); }

void MmttyModem::receive()
{
    SendenAnMMTTY(mmtty::Ptt, mmtty::ReceiveNow);
    macroDropped();
}

// QChar::toLatin1 gives 0 for characters outside Latin-1, so those go out as 0.
void MmttyModem::sendTyped(QChar c) { SendenAnMMTTY(mmtty::Char, c.toLatin1() & 0xFF); }

// The text is framed by transmit and "receive after sent", so MMTTY goes back to receive once the
// text is out.
void MmttyModem::sendMacro(const QString &text)
{
    if (!m_selected || m_wnd == 0)
        return;
    SendenAnMMTTY(mmtty::Ptt, mmtty::Transmit);
    for (QChar c : text)
        SendenAnMMTTY(mmtty::Char, c.toLatin1() & 0xFF);
    SendenAnMMTTY(mmtty::Ptt, mmtty::ReceiveAfterSent);
    macroHandedOver();
}

void MmttyModem::show(bool visible)
{
    if (m_plugIn && m_selected)
        SendenAnMMTTY(mmtty::Show, visible ? 1 : 0);
}

void MmttyModem::dock(int left, int top, int width, int height)
{
    if (!m_plugIn)
        return;
    // Both pairs are packed top before left and height before width.
    SendenAnMMTTY(mmtty::WinPos, mmtty::words(top, left));
    SendenAnMMTTY(mmtty::WinSize, mmtty::words(height, width));
    show(true);
}

// The counter stops at 20; the first check runs on the 16th tick, about 16 × 533 ms ≈ 8.5 s after
// open().
void MmttyModem::supervise()
{
    if (m_ticks < 20)
        ++m_ticks;
    if (m_ticks < 16 || m_wnd == 0)
        return;
    if (m_profile.read(keys::tevdigi::MMTTY_ON) == u"0" || m_profile.read(keys::setup::MAIN_HWND) == 0) {
        m_supervision.stop();
        // closeAll may be unset, and then supervision only stops.
        if (closeAll)
            closeAll();
    }
}

} // namespace tev
