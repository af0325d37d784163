/*
 * Implements the keyer program's hidden window. start() reads the CW-PTT keys, chooses one of
 * three modes (parallel port, plain DTR/RTS lines, WinKeyer), opens its port and writes READY.
 * After that, the host's window messages arrive through m_bus at TevLog_Message_erkennen, and
 * timers poll the paddle, the footswitch, the WinKeyer and the host. unload() is the single close
 * path. m_lineMutex serialises every line change between this thread, cwdaemon's keying thread and
 * superviseLine's reopen. WinKeyer traffic is split into immediate writes and an XON/XOFF-gated
 * outbox that pumpOutbox and m_outboxTimer drain.
 */
#include "cwpilot/ui/keyerwindow.h"

#include "common/errors.h"
#include "common/folders.h"
#include "common/keys/cwptt.h"
#include "common/keys/setup.h"
#include "common/logging.h"
#include "common/platform/host.h"
#include "common/platform/ports.h"
#include "common/profile.h"
#include "common/utilities.h"
#include "cwpilot/ui/winkeyform.h"

#include <cstdio>

namespace tev {

namespace {

// Used both by the startup wait in startWinKeyer and by Daten_Vom_WinKeyer_auslesen, which
// compares it with m_unanswered.
constexpr int kSilentMs = 2000;   // a request to the WinKeyer unanswered this long: it is silent
// Becomes the outbox timer's interval whenever the outbox has no due time because XOFF holds it.
constexpr int kXonLookMs = 50;    // while XOFF holds the outbox, the keyer is read this often
constexpr int kXonAskMs = 1000;   // and its status asked for, should its XON have been lost

// Starts from the fallback and lets each WINKEY key override its field, with the field's current
// value as the default, so a missing key keeps the fallback's value.
keying::winkey::Settings winKeySettings(const Profile &p, const keying::winkey::Settings &fallback)
{
    keying::winkey::Settings s = fallback;
    // Each key name is paired with a pointer into the local s, so the table is only valid inside
    // this call.
    const std::pair<const char16_t *, int *> keys[] = {
        {u"SPEEDCONTROL", &s.speedControl}, {u"MINPOTI", &s.minPot},       {u"MAXPOTI", &s.maxPot},
        {u"WEIGHTING", &s.weighting},        {u"DITDAHRATIO", &s.ditDah},  {u"PTTLEAD", &s.pttLead},
        {u"PTTTAIL", &s.pttTail},            {u"FARNS", &s.farns},         {u"KCOMP", &s.kComp},
        {u"EXTENSION", &s.extension},        {u"PADDLESWITCHPOINT", &s.paddleSwitchpoint},
        {u"SIDETONEFREQUENCY", &s.sidetone}, {u"PIN5", &s.pin5},           {u"KEYERMODE", &s.keyerMode},
        {u"PADDLEWATCHDOG", &s.paddleWatchdog}, {u"PADDLESWAP", &s.paddleSwap}, {u"AUTOSPACE", &s.autospace},
        {u"CONTESTSPACING", &s.contestSpacing}};
    for (const auto &[key, value] : keys)
        *value = p.readInt(u"WINKEY", key, *value);
    return s;
}

} // namespace

// The parallel-port factory captures profile by reference, so that Profile must outlive the
// returned parts. LPTn is mapped to its ppdev device through platform::parallelPortDevice.
KeyerParts KeyerParts::machine(const Profile &profile)
{
    KeyerParts parts;
    parts.serialLine = [] { return makeSerialLine(); };
    parts.parallelPort = [&profile] {
        return std::make_unique<TVicLPT>(TVicLPT::onPpdev(
            [&profile](int n) { return platform::parallelPortDevice(profile, QStringLiteral("LPT%1").arg(n)); }));
    };
    parts.clock = std::make_unique<keying::MonotonicClock>();
    parts.messageClock = [] { return std::make_unique<keying::MonotonicClock>(); };
    return parts;
}

// A folder where so2rFolder() holds makes this the second instance, titled Dummy2Form. The timers
// are only configured here; start() and the first Timer1 tick set them running.
KeyerWindow::KeyerWindow(const ProgramFolders &folders, const Profile &profile, KeyerParts parts)
    : m_folders(folders), m_profile(profile), m_parts(std::move(parts)),
      m_bus(folders.so2rFolder() ? QStringLiteral("Dummy2Form") : QStringLiteral("DummyForm")),
      m_second(folders.so2rFolder())
{
    // CwSender holds a reference to the clock owned by m_parts, which is declared, and therefore
    // constructed, before m_sender.
    m_sender = std::make_unique<keying::CwSender>(*m_parts.clock);
    connect(&m_bus, &platform::MessageWindow::messageReceived, this,
            [this](quint32 msg, quint64 w, qint64 l) { TevLog_Message_erkennen(msg, w, l); });
    m_timer1.setInterval(2500);
    m_timer2.setInterval(51);
    m_timer3.setInterval(203);
    m_winKeyTimer.setInterval(m_second ? 554 : 522);
    connect(&m_timer1, &QTimer::timeout, this, &KeyerWindow::Timer1_Timer);
    connect(&m_timer2, &QTimer::timeout, this, &KeyerWindow::LPTReadPin_12_13);
    connect(&m_timer3, &QTimer::timeout, this, &KeyerWindow::LPTReadPin_15);
    connect(&m_winKeyTimer, &QTimer::timeout, this, &KeyerWindow::WinKeyTimer_Timer);
    m_outboxTimer.setSingleShot(true);
    // With the port closed, the held commands are dropped. Otherwise the keyer is read first, so
    // that an XON or XOFF it sent applies before the next piece. After more than 1000 ms held, the
    // status is asked and m_heldFor restarts, giving one ask per second while XOFF lasts.
    connect(&m_outboxTimer, &QTimer::timeout, this, [this] {
        if (!m_serial || !m_serial->isOpen())
            return m_outbox.clear();
        Daten_Vom_WinKeyer_auslesen();
        if (m_outbox.held() && m_heldFor.isValid() && m_heldFor.elapsed() > kXonAskMs) {
            askKeyer(keying::winkey::kReadStatus);
            m_heldFor.start();
        }
        pumpOutbox();
    });
    m_sinceStart.start();
    // Each keyed character restarts this 100 ms shot, so the sender's idle() only runs after 100
    // ms without a character.
    m_idle.setSingleShot(true);
    m_idle.setInterval(100);
    connect(&m_idle, &QTimer::timeout, this, [this] { m_sender->idle(); });
}

// m_setup is a QPointer: it is null once the widget has been deleted elsewhere, and only a live
// window is deleted here.
KeyerWindow::~KeyerWindow()
{
    if (m_setup)
        delete m_setup.data();
}

// Any n other than 1, 2 or 3 gives the WinKeyer timer, for example 4 or 0.
QTimer &KeyerWindow::timer(int n)
{
    switch (n) {
    case 1: return m_timer1;
    case 2: return m_timer2;
    case 3: return m_timer3;
    default: return m_winKeyTimer;
    }
}

void KeyerWindow::setReady(bool ready) { m_profile.write(keys::cwptt::READY, ready ? u"1" : u"0"); }

// The body runs inside guarded, so an AppError, such as a failed bus open, ends it with goOn still
// false. False makes main return 1.
bool KeyerWindow::start()
{
    bool goOn = false;
    guarded(ErrorStyle::Long, u"Programm_Parameter_Laden", Where::module(QStringLiteral("Initialisierung")), [&] {
        if (!m_bus.open())
            throw AppError(5, QStringLiteral("The window %1 could not be created: no session bus, or another "
                                             "keyer of this station already runs")
                                  .arg(m_bus.title()));
        const Profile &p = m_profile;
        // The port is normalised before comparison: " lpt2 " becomes "LPT2".
        m_keyingPort = p.read(keys::cwptt::PORTNUMBER).trimmed().toUpper();
        const bool winKey = p.read(keys::cwptt::WINKEY) == 1;
        for (int n = 1; n <= 3; ++n)
            if (m_keyingPort == QStringLiteral("LPT%1").arg(n))
                m_lptNumber = n;
        // A parallel port becomes "NONE" here, so comPortNumber cannot also read it as a serial
        // port.
        if (m_lptNumber > 0)
            m_keyingPort = QStringLiteral("NONE");
        const int com = platform::comPortNumber(m_keyingPort);
        // Only COM1 to COM12 count as serial.
        const bool serial = m_lptNumber == 0 && com >= 1 && com <= 12;
        // Examples: COM3 with WINKEY 1 gives WinKeyer; COM3 with WINKEY 0 gives SerialLines; LPT1
        // with WINKEY 1 gives None, as does any port that is neither LPT1-3 nor COM1-12.
        m_mode = m_lptNumber > 0 && !winKey ? Mode::Parallel
            : serial && winKey              ? Mode::WinKeyer
            : serial                        ? Mode::SerialLines
                                            : Mode::None;
        if (m_mode == Mode::None) {
            setReady(false);
            Message_Box(m_keyingPort + QStringLiteral(" for CW and/or PTT keying not OK"));
            return;
        }
        // TIMING is written only when the clock really is the monotonic one; a fake clock leaves
        // the key alone.
        if (auto *clock = dynamic_cast<keying::MonotonicClock *>(m_parts.clock.get()))
            p.write(keys::cwptt::TIMING, clock->scheduling());
        if (m_mode == Mode::Parallel) {
            LPT_Initialisieren();
            setReady(m_lptOk);   // READY "1" only when the port can key
            m_timer3.start();
            m_timer2.start();
        } else if (!openLines()) {
            setReady(false);   // the port cannot be opened: the program ends
            return;
        } else {
            // A WinKeyer is READY only when it answered host open, since startWinKeyer invalidates
            // m_unanswered on an answer.
            setReady(m_mode == Mode::SerialLines ? m_plainLinesOk : !m_unanswered.isValid());
        }
        if (m_mode == Mode::WinKeyer) {
            // 100 makes the first tick's increment reach 50 at once, so the pot is read on the
            // first tick. m_startCounter adds a pot read on each of the first 20 ticks.
            m_pollCounter = 100;
            m_startCounter = 0;
            m_winKeyTimer.start();
        }
        m_timer1.start();
        goOn = true;
    });
    // The cwdaemon server is only considered after a successful start.
    if (goOn)
        updateCwDaemon();
    if (!goOn)
        setReady(false);
    return goOn;
}

// Plain lines open at 9600 baud with one stop bit; a WinKeyer at 1200 baud with two. Other fields
// keep PortSettings' defaults.
PortSettings KeyerWindow::lineSettings() const
{
    PortSettings s;
    s.port = m_keyingPort;
    s.baud = m_mode == Mode::SerialLines ? 9600 : 1200;
    s.stopBits = m_mode == Mode::SerialLines ? 1 : 2;
    return s;
}

// Each call makes a new line from the factory, replacing any earlier one. A failed open makes
// start() write READY "0" and end the program.
bool KeyerWindow::openLines()
{
    m_serial = m_parts.serialLine();
    if (!m_serial->open(m_profile, lineSettings()))
        return false;
    if (m_mode == Mode::SerialLines) {
        // Nothing keyed at start: CW and PTT off right after opening.
        m_plainLinesOk = plainLinesOff();
        return true;
    }
    return startWinKeyer();
}

bool KeyerWindow::plainLinesOff()
{
    // Both lines are switched even when the first fails, because the two calls are separate
    // initialisers rather than a short-circuit test.
    const bool dtr = setDtr(false), rts = setRts(false);
    if (dtr && rts) {
        m_linesBox.clear();
        return true;
    }
    // A port without modem lines (a pseudo-terminal, some adapters) opens
    // but keys nothing: the host must not believe it can key.
    m_linesBox.show(QStringLiteral("%1 cannot switch its DTR and RTS lines: CW and PTT keying not OK").arg(m_keyingPort),
                    QStringLiteral("Warning!"));
    return false;
}

// Runs on each Timer1 tick for serial modes. It returns early while the port is open and
// closeIfGone finds the same device in place. A port closed by its own error handler also reaches
// the reopen below.
void KeyerWindow::superviseLine()
{
    if ((m_mode != Mode::SerialLines && m_mode != Mode::WinKeyer) || !m_serial)
        return;
    if (m_serial->isOpen() && !m_serial->closeIfGone())
        return;
    // std::exchange makes the warning, READY "0" and the clearing happen once per loss, not on
    // every failed retry.
    if (!std::exchange(m_lineLost, true)) {
        qCWarning(lcKeyer) << "the keyer's port" << m_keyingPort << "is gone: READY 0 until it is back";
        setReady(false);
        m_outbox.clear();   // a keyer plugged back does not key what was held for the old one
        m_linesBox.clear();
    }
    {
        // Held under the line mutex because setDtr and setRts on another thread go through the
        // same m_serial.
        std::lock_guard lock(m_lineMutex);
        if (!m_serial->open(m_profile, lineSettings()))
            return;   // tried again at the next tick
    }
    m_lineLost = false;
    qCWarning(lcKeyer) << "the keyer's port" << m_keyingPort << "is open again";
    // For plain lines, READY follows whether the reopened port can switch both lines.
    if (m_mode == Mode::SerialLines) {
        m_plainLinesOk = plainLinesOff();
        setReady(m_plainLinesOk);
        return;
    }
    // A keyer plugged back starts outside host mode: host open at every tick
    // until it answers, then our settings and READY "1".
    m_serial->setDtr(true);
    m_serial->setRts(false);
    m_silent = true;
    m_unanswered.start();
}

// DTR high and RTS low, 500 ms for the keyer to settle, then host open and the settings. Any byte
// within 2000 ms, read every 50 ms, counts as the answer. It returns true even for a silent keyer,
// so the program stays up and READY comes from m_unanswered in start().
bool KeyerWindow::startWinKeyer()
{
    m_serial->setDtr(true);
    m_serial->setRts(false);
    Wait_Ms(500);
    m_serial->readAll();   // whatever the keyer said before host mode
    writeKeyer(keying::winkey::kHostOpen);
    sendSettings();
    // Host open answers with the keyer's version: a keyer that says nothing is not there.
    m_unanswered.start();
    QElapsedTimer waited;
    waited.start();
    QByteArray answer;
    while (answer.isEmpty() && waited.elapsed() < kSilentMs) {
        Wait_Ms(50);
        answer = m_serial->readAll();
    }
    if (answer.isEmpty()) {
        keyerSilent();
        return true;
    }
    m_unanswered.invalidate();
    return true;
}

// Does not write READY itself; each caller writes READY "0" beside it where needed.
void KeyerWindow::keyerSilent()
{
    m_silentBox.show(QStringLiteral("The WinKeyer on %1 does not answer: CW keying is not ready").arg(m_keyingPort),
                     QStringLiteral("WinKey"));
    m_silent = true;
}

// The WINKEY section over the protocol's defaults, plus CW-PTT CWSPEED, turned into commands by
// settingsCommands.
void KeyerWindow::sendSettings()
{
    const keying::winkey::Settings s = winKeySettings(m_profile, keying::winkey::Settings());
    sendToKeyer(keying::winkey::settingsCommands(s, m_profile.read(keys::cwptt::CWSPEED)));
}

// Buffered commands queue in order in the outbox; the others are written at once and can overtake
// them. Clear buffer, host close and reset first empty the outbox, then one pump is tried.
void KeyerWindow::sendToKeyer(const std::vector<QByteArray> &commands)
{
    if (!m_serial || !m_serial->isOpen())
        return;
    for (const QByteArray &c : commands) {
        if (keying::winkey::isBuffered(c)) {
            m_outbox.add(c);
            continue;
        }
        // The keyer's buffer cleared, or host mode left or reset: nothing is held for it either.
        if (c == keying::winkey::kClearBuffer || c == keying::winkey::kHostClose || c == keying::winkey::kReset)
            m_outbox.clear();
        writeKeyer(c);
    }
    pumpOutbox();
}

// Every command written here is also passed to m_answers.wrote. Outbox pieces are written directly
// by pumpOutbox and are not passed on.
void KeyerWindow::writeKeyer(const QByteArray &command)
{
    m_serial->write(command);
    m_answers.wrote(command);
}

// The silence clock starts only if it is not already running, so the 2000 ms counts from the
// oldest request still unanswered; any byte read invalidates it.
void KeyerWindow::askKeyer(const QByteArray &request)
{
    writeKeyer(request);
    if (!m_unanswered.isValid())
        m_unanswered.start();
}

// At most one piece goes per call. A due time schedules the next call at due minus now, clamped at
// zero: due 1250 and now 1200 gives 50 ms. With no due time the outbox is held, m_heldFor starts
// if it is idle, and the keyer is looked at every 50 ms.
void KeyerWindow::pumpOutbox()
{
    const std::int64_t now = m_sinceStart.elapsed();
    const QByteArray piece = m_outbox.next(now);
    if (!piece.isEmpty())
        m_serial->write(piece);
    if (m_outbox.empty()) {
        m_outboxTimer.stop();
        m_heldFor.invalidate();
        return;
    }
    const std::optional<std::int64_t> due = m_outbox.dueAtMs();
    if (!due && !m_heldFor.isValid())
        m_heldFor.start();
    m_outboxTimer.start(due ? int(std::max<std::int64_t>(0, *due - now)) : kXonLookMs);
}

// The driver is activated only when the machine has at least m_lptNumber ports, trying
// setActive(1) and then setActive(2). m_lptOk becomes true only when one of them leaves it active.
void KeyerWindow::LPT_Initialisieren()
{
    guarded(ErrorStyle::Long, u"LPT_Initialisieren", Where::module(QStringLiteral("MSG_LPT_Port")), [&] {
        m_lpt = m_parts.parallelPort();
        // A port the machine does not have is not opened: never another one instead.
        if (m_lpt->NumLPTs() >= m_lptNumber) {
            m_lpt->setCurrentLPT(m_lptNumber);
            m_lpt->setActive(1);
            if (m_lpt->Active() == 0)
                m_lpt->setActive(2);
        }
        if (m_lpt->Active() == 0) {
            Message_Box(QStringLiteral("Can't open the LPT-driver!"), QStringLiteral("Warning!"));
        } else {
            m_lptOk = true;
            m_lpt->setCurrentLptMode(1);
            // Pins 1 to 17 low, so nothing is keyed at start.
            for (int pin = 1; pin <= 17; ++pin)
                m_lpt->setPin(pin, false);
        }
        m_lpt->setPin(14, true);
    });
}

// Read from the profile on every call, so a changed speed or spacing applies from the next
// character or element.
keying::CwTiming KeyerWindow::CW_Timing_Load() const
{
    const Profile &p = m_profile;
    return keying::CwTiming::fromKeys(p.read(keys::cwptt::DOT), p.read(keys::cwptt::DD), p.read(keys::cwptt::PAUSELETTER),
                                      p.read(keys::cwptt::PAUSESPACE), p.read(keys::cwptt::CWSPEED));
}

// wParam carries a 16-bit character code; anything larger, such as 0x10041, is ignored.
void KeyerWindow::sendCharacter(quint64 code, const keying::CwSender::Key &key)
{
    if (code > 0xFFFF)
        return;
    m_sender->sendCharacter(QChar(char16_t(code)), CW_Timing_Load(), key);
    m_idle.start();
}

// wParam 1 means on and 0 means off; other values leave 2024, 2025, 2027 and 2028 without effect.
// Line messages act only in SerialLines mode with the port open. 2027 and 2028 need the parallel
// driver but not m_lptOk, while 2029 needs both.
void KeyerWindow::TevLog_Message_erkennen(quint32 msg, quint64 w, qint64 l)
{
    if (msg < 1024 || msg > 32767)
        return;
    guarded(ErrorStyle::Long, u"TevLog_Message_erkennen", Where::form(m_bus.title()), [&] {
        const bool on = w == 1, off = w == 0;
        SerialLine *line = m_serial && m_serial->isOpen() && m_mode == Mode::SerialLines ? m_serial.get() : nullptr;
        switch (msg) {
        case 2024:
            if (line && (on || off))
                setRts(on);
            break;
        case 2025:
            if (line && (on || off))
                setDtr(on);
            break;
        case 2027:
        case 2028:
            if (m_lpt && (on || off))
                setPin(msg == 2027 ? 17 : 16, on);
            break;
        case 2029:
            if (m_lpt && m_lptOk)
                sendCharacter(w, [this](bool down) { setPin(17, down); });
            break;
        case 2030:
            if (m_lpt && w >= 1 && w <= 17 && (l == 0 || l == 1))
                setPin(int(w), l == 1);
            break;
        case 2032:
            if (line)
                sendCharacter(w, [this](bool down) { setDtr(down); });
            break;
        case 2034:
            unload();
            break;
        case 2046:
            toggleSetupWindow();
            break;
        default:
            if (msg >= 2040 && msg <= 2045 && m_mode == Mode::WinKeyer)
                sendToKeyer(keying::winkey::messageBytes(msg, w));
            break;
        }
    });
}

// Polled every 51 ms after the first Timer1 tick. Pins 12 and 13 read low when pressed.
// m_lastWasDash lets paddleElement choose between dot and dash when both are pressed.
void KeyerWindow::LPTReadPin_12_13()
{
    if (!m_keyerStarted || !m_lptOk)
        return;
    guarded(ErrorStyle::Long, u"LPTReadPin_12_13", Where::module(QStringLiteral("MSG_LPT_Port")), [&] {
        const bool dot = !m_lpt->Pin(12), dash = !m_lpt->Pin(13);
        const keying::Element e = keying::paddleElement(dot, dash, m_lastWasDash);
        if (e == keying::Element::None)
            return;
        m_profile.write(keys::setup::STOPTEVLOG, u"1");   // the host stops its own keying
        if (m_cwDaemon && m_cwDaemon->busy())   // and so does another program's message
            m_cwDaemon->handle(keying::cwdaemon::Abort{}, {}, 0);
        m_sender->sendElement(e, CW_Timing_Load(), [this](bool down) { setPin(17, down); });
        m_idle.start();
        m_lastWasDash = e == keying::Element::Dash;
    });
}

// Pin 15 low is the pressed footswitch. PTT pin 16 is written only when the state changes, not on
// every 203 ms tick.
void KeyerWindow::LPTReadPin_15()
{
    if (!m_keyerStarted || !m_lptOk)
        return;
    guarded(ErrorStyle::Long, u"LPTReadPin_15", Where::module(QStringLiteral("MSG_LPT_Port")), [&] {
        const bool pressed = !m_lpt->Pin(15);
        if (pressed != m_footswitchDown) {
            setPin(16, pressed);
            m_footswitchDown = pressed;
        }
    });
}

// The first tick, 2500 ms after start, only arms the keyer inputs and shortens the interval. From
// then on the host is checked and the line supervised every 500 ms.
void KeyerWindow::Timer1_Timer()
{
    if (!m_keyerStarted) {
        m_keyerStarted = true;
        // From now on the host is looked for five times as often: READY
        // must be "0" within 2.5 s of the host's end, and a look a period
        // apart would take up to the whole 2.5 s before it even starts.
        m_timer1.setInterval(kHostWatchMs);
        return;
    }
    if (!platform::hostAlive(m_profile))
        return unload();   // the host is gone
    superviseLine();
}

// While the keyer is silent, each tick only asks host open. Otherwise the pot is read every 50
// ticks (about 26 s at 522 ms), the status 25 ticks after each pot read, and the pot on each of
// the first 20 ticks as well.
void KeyerWindow::WinKeyTimer_Timer()
{
    if (!m_keyerStarted || m_mode != Mode::WinKeyer || !m_serial || !m_serial->isOpen())
        return;
    const bool ok = guarded(ErrorStyle::Long, u"WinKeyTimer_Timer", Where::form(m_bus.title()), [&] {
        Daten_Vom_WinKeyer_auslesen();
        if (m_silent) {   // a keyer that comes back (powered again, plugged in) starts outside host mode
            askKeyer(keying::winkey::kHostOpen);
            return;
        }
        if (++m_pollCounter >= 50) {
            askKeyer(keying::winkey::kReadPot);
            m_pollCounter = 0;
        }
        if (m_pollCounter == 25)
            askKeyer(keying::winkey::kReadStatus);
        if (m_startCounter < 20) {
            askKeyer(keying::winkey::kReadPot);
            ++m_startCounter;
        }
    });
    if (!ok && !m_second)
        unload();   // the first instance ends on an error here; the second goes on
}

// Empty reads matter only while a request waits: after more than 2000 ms the keyer is declared
// silent with READY "0". The first bytes after silence lift XOFF, resend the settings, since the
// keyer may have been reset, and restore READY "1".
void KeyerWindow::Daten_Vom_WinKeyer_auslesen()
{
    const QByteArray bytes = m_serial->readAll();
    if (bytes.isEmpty()) {
        if (m_unanswered.isValid() && m_unanswered.elapsed() > kSilentMs) {
            setReady(false);
            keyerSilent();
        }
        return;
    }
    if (m_silent) {   // it answers again: our settings, since it may have been reset
        m_silent = false;
        m_outbox.setXoff(false);
        sendSettings();
        setReady(true);
    }
    m_unanswered.invalidate();
    m_silentBox.clear();
    // m_answers parses the bytes into optional fields. Only the fields it sets are written to the
    // profile or acted on.
    const keying::winkey::ReadBack r = m_answers.read(bytes);
    if (r.xoff)
        m_outbox.setXoff(*r.xoff);
    // A client's message is keyed once the keyer is idle with nothing held for it.
    if (m_cwDaemon)
        m_cwDaemon->winKeyerStatus(r.sawBusy, r.idleAtEnd && m_outbox.empty());
    if (r.speedLpm)
        m_profile.write(keys::winkey::DETECTED_SPEED_LPM, QString::number(*r.speedLpm));
    if (r.busy)
        m_profile.write(keys::winkey::DETECTED_BUSY, *r.busy ? u"1" : u"0");
    if (r.askPot)
        askKeyer(keying::winkey::kReadPot);
}

// Takes the mutex because the cwdaemon server keys pins from its own thread. Callers check m_lpt
// before calling.
void KeyerWindow::setPin(int pin, bool high)
{
    std::lock_guard lock(m_lineMutex);
    m_lpt->setPin(pin, high);
}

bool KeyerWindow::setDtr(bool on)
{
    std::lock_guard lock(m_lineMutex);
    return m_serial->setDtr(on);
}

bool KeyerWindow::setRts(bool on)
{
    std::lock_guard lock(m_lineMutex);
    return m_serial->setRts(on);
}

// The server is wanted only with CWDAEMON ENABLED=1, before unload, in a keying mode, and for the
// parallel port only when it opened. Otherwise any running server is dropped.
void KeyerWindow::updateCwDaemon()
{
    const Profile &p = m_profile;
    const bool wanted = p.read(keys::cwdaemon::ENABLED) == 1 && !m_unloaded && m_mode != Mode::None
        && (m_mode != Mode::Parallel || m_lptOk);
    if (!wanted) {
        m_cwDaemon.reset();
        return;
    }
    if (m_cwDaemon)
        return;
    CwDaemonServer::Keyer keyer;
    keyer.timing = [this] { return CW_Timing_Load(); };
    // Falls back to a monotonic clock when the parts supply no message clock.
    keyer.clock = m_parts.messageClock ? m_parts.messageClock : [] { return std::make_unique<keying::MonotonicClock>(); };
    if (m_mode == Mode::WinKeyer) {
        keyer.winKeyer = [this](const QByteArray &b) { sendToKeyer({b}); };
        keyer.restoreWinKeyer = [this] { sendSettings(); };
        // PTTTAIL is read again from the profile on every call.
        keyer.pttTail = [this] { return winKeySettings(m_profile, keying::winkey::Settings()).pttTail; };
    } else if (m_mode == Mode::Parallel) {
        // Parallel: CW on pin 17, PTT on pin 16. Plain lines: CW on DTR, PTT on RTS. All of them
        // go through the mutex-holding setters.
        keyer.lines = {[this](bool down) { setPin(17, down); }, [this](bool on) { setPin(16, on); }};
    } else {
        keyer.lines = {[this](bool down) { setDtr(down); }, [this](bool on) { setRts(on); }};
    }
    auto server = std::make_unique<CwDaemonServer>(std::move(keyer));
    QString why;
    const int port = p.read(keys::cwdaemon::PORT);
    // A port outside 1-65535 or a failed listen leaves m_cwDaemon null with a note on stderr; a
    // later call tries again.
    if (port <= 0 || port > 65535 || !server->listen(QHostAddress(p.read(keys::cwdaemon::ADDRESS).trimmed()), quint16(port), &why)) {
        std::fprintf(stderr, "cwpilot: no cwdaemon on port %d: %s\n", port, qPrintable(why));
        return;
    }
    m_cwDaemon = std::move(server);
}

// The window is created once, on first use, and told whether the WinKeyer settings apply; later
// calls only show or close it.
void KeyerWindow::toggleSetupWindow()
{
    if (m_setup && m_setup->isVisible()) {
        m_setup->close();
        return;
    }
    if (!m_setup)
        m_setup = new WinKeyForm(*this, m_profile, m_mode == Mode::WinKeyer);
    m_setup->show();
}

// Guarded by m_unloaded so that a signal and a message both arriving run it once. The timers stop
// first, so no tick keys or reopens during the close.
void KeyerWindow::unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    for (QTimer *t : {&m_timer1, &m_timer2, &m_timer3, &m_winKeyTimer})
        t->stop();
    m_cwDaemon.reset();   // its message stops and its thread lets go of the lines first
    if (m_lpt && m_lptOk) {
        for (int pin = 1; pin <= 17; ++pin)
            m_lpt->setPin(pin, false);
        m_lpt->setActive(0);
    }
    if (m_serial && m_serial->isOpen()) {
        // A WinKeyer gets host close directly, skipping the outbox that was just cleared; the
        // close that follows flushes it to the driver.
        if (m_mode == Mode::WinKeyer) {
            m_outbox.clear();
            m_serial->write(keying::winkey::kHostClose);
        } else {   // nothing stays keyed
            m_serial->setDtr(false);
            m_serial->setRts(false);
        }
        m_serial->close();
    }
    setReady(false);
    if (m_setup)
        m_setup->close();
    m_bus.close();
    // main receives ended() through a queued connection and leaves the event loop with exit code
    // 0.
    Q_EMIT ended();
}

} // namespace tev
