/*
 * Drives an SCS PTC controller over a serial port. open() configures the port from tevdigi.ini,
 * lowers DTR and RTS, and sends the start sequence with mark, shift and normal tones. poll() must
 * be called regularly: it reads the port, asks for status while transmitting, and passes bytes
 * through ptc::Receiver into text and status events. Transmit is tracked by m_transmitting;
 * m_transmitAsked records that transmit was requested, and only then may a status report switch
 * PTT on. Wherever input is discarded, the receiver is reset too, so no half-read status is left
 * in it.
 */
#include "sidecar/digital/link/ptcmodem.h"

#include "common/keys/tevdigi.h"
#include "common/messagebox.h"
#include "common/platform/ports.h"
#include "common/profile.h"
#include "common/utilities.h"
#include "sidecar/digital/ptc.h"

namespace tev {

namespace ptc = digital::ptc;

namespace {
constexpr int kStatusAskMs = 2000;   // while transmitting, the status is asked this often
// Three status requests fit in one silence period.
constexpr int kSilentMs = 6000;      // no status this long while transmitting: the controller is silent
} // namespace

PtcModem::PtcModem(const Profile &profile, QObject *parent) : DigiModem(parent), m_profile(profile) {}

PtcModem::~PtcModem()
{
    if (m_port.isOpen())
        m_port.close();
}

// Writes are dropped while the port is closed, so callers need not check.
void PtcModem::write(const QByteArray &bytes)
{
    if (m_port.isOpen())
        m_port.write(bytes);
}

void PtcModem::setPtt(bool on)
{
    // The timers restart only on a switch from receive to transmit, so repeated setPtt(true) does
    // not extend the silence period; reportPtt runs every time.
    if (on && !m_transmitting) {
        m_sinceStatus.start();
        m_sinceAsk.start();
    }
    m_transmitting = on;
    reportPtt(on);
}

bool PtcModem::open()
{
    const Profile &p = m_profile;
    m_transmitting = false;
    if (m_port.isOpen())
        m_port.close();
    const QString port = p.read(keys::tevdigi::MODEM_PORT).trimmed();
    // "NONE" in any case turns the modem off without a message.
    if (port.compare(u"NONE", Qt::CaseInsensitive) == 0)
        return false;
    PortSettings s;
    s.port = port;
    s.baud = p.read(keys::tevdigi::MODEM_BAUD).toInt();
    s.parity = p.read(keys::tevdigi::MODEM_PARITY);
    s.dataBits = p.read(keys::tevdigi::MODEM_DATENBITS).toInt();
    s.stopBits = p.read(keys::tevdigi::MODEM_STOPBITS).toInt();
    if (!platform::openSerialPort(m_port, p, s)) {
        Message_Box(QStringLiteral("Modem initialization failure: can not open COM port  %1")
                        .arg(platform::comPortNumber(port)));
        return false;
    }
    // Both lines are lowered right after opening, so the controller is not keyed through them.
    m_port.setDataTerminalReady(false);
    m_port.setRequestToSend(false);
    const int mark = int(textNumber(p.read(keys::tevdigi::MARKFREQ)));
    const int shift = int(textNumber(p.read(keys::tevdigi::SHIFT)));
    write(ptc::initialSequence(mark, shift));
    m_mode = QStringLiteral("RTTY");
    // Normal tones at the start, as the shift button then says.
    write(ptc::command(u"TR 0"));
    // Reset together with the "TR 0" command, so toggleShift starts from normal tones.
    m_reversed = false;
    return true;
}

void PtcModem::close()
{
    if (!m_port.isOpen())
        return;
    write(ptc::closingSequence());
    // A few bytes: the driver takes them all at once, and sends them after the close.
    m_port.flush();
    m_port.close();
}

void PtcModem::poll()
{
    if (!m_port.isOpen())
        return;
    const QByteArray bytes = m_port.readAll();
    // Example: last status at 0 s; a poll at 2.1 s sends a status request, and one at 6.1 s with
    // no reply turns PTT off.
    if (m_transmitting && m_sinceStatus.elapsed() > kSilentMs) {
        m_transmitAsked = false;   // a controller that answers nothing is not transmitting for us
        setPtt(false);
    } else if (m_transmitting && m_sinceAsk.elapsed() > kStatusAskMs) {
        write(QByteArray(1, ptc::kStatusHeader));
        m_sinceAsk.start();
    }
    if (bytes.isEmpty())
        return;
    // The receiver keeps partial data between calls, so a status split over two reads is still
    // parsed.
    const ptc::Reading r = m_receiver.SCSPTC_DatenEmpfang(bytes);
    for (const ptc::Event &e : r.events) {
        // A status of either kind restarts the silence period.
        if (e.transmitting)
            m_sinceStatus.start();
        if (!e.transmitting) {
            Q_EMIT received(e.text, r.block);
        } else if (!*e.transmitting) {   // SCSPTC_StatusByteAuswerten
            m_transmitAsked = false;
            if (m_transmitting)
                setPtt(false);
        } else if (m_transmitAsked && !m_transmitting) {
            setPtt(true);
        }
    }
}

void PtcModem::receive()
{
    if (!m_port.isOpen())
        return;
    // The line is cleared and the controller is told to return to receive after the text; the
    // input and parser are then discarded after 200 ms.
    write(ptc::command(u"CLR") + ptc::kReceiveAfterText);
    m_transmitAsked = false;
    Wait_Ms(200);
    m_port.clear(QSerialPort::Input);
    m_receiver = ptc::Receiver();   // a status half read went with it
    if (m_transmitting)
        setPtt(false);
}

void PtcModem::transmitOn()
{
    // Ignored while already transmitting or while the port is closed.
    if (m_transmitting || !m_port.isOpen())
        return;
    write(QByteArray(1, ptc::kTransmit));
    m_transmitAsked = true;
    setPtt(true);
}

void PtcModem::SCSPTC_Befehl(const QString &kind, const QString &text)
{
    if (!m_port.isOpen())
        return;
    // The line is cleared and stale input discarded before the transmit byte, so no earlier status
    // can turn PTT off again.
    if (kind == u"TX") {
        write(ptc::command(u"CLR"));
        Wait_Ms(100);
        m_port.clear(QSerialPort::Input);
        m_receiver = ptc::Receiver();   // a status half read went with it
        write(QByteArray(1, ptc::kTransmit));
        m_transmitAsked = true;
        setPtt(true);
    } else if (kind == u"RXIMTEXT") {
        write(QByteArray(1, ptc::kReceiveAfterText));
    } else if (kind == u"TEXTSENDEN") {
        // Names of kinds other than these four do nothing.
        write(ptc::airText(text));   // never a command or a changeover
    } else if (kind == u"COMMAND") {
        write(ptc::command(text));
    }
}

void PtcModem::sendTyped(QChar c)
{
    // Typed characters go out only while transmitting; otherwise they are dropped.
    if (m_transmitting)
        SCSPTC_Befehl(QStringLiteral("TEXTSENDEN"), QString(c));
}

void PtcModem::sendMacro(const QString &text)
{
    // Return to receive is left to the controller after the text; PTT goes off when it reports its
    // status.
    SCSPTC_Befehl(QStringLiteral("TX"), {});
    SCSPTC_Befehl(QStringLiteral("TEXTSENDEN"), text);
    SCSPTC_Befehl(QStringLiteral("RXIMTEXT"), {});
}

void PtcModem::switchMode(const QByteArray &commands, const QString &mode)
{
    // With the port closed, neither PTT nor the recorded mode changes.
    if (!m_port.isOpen())
        return;
    write(commands);
    Wait_Ms(200);
    m_port.clear(QSerialPort::Input);
    m_receiver = ptc::Receiver();   // a status half read went with it
    setPtt(false);
    m_mode = mode;
}

void PtcModem::rtty() { switchMode(ptc::rttySequence(), QStringLiteral("RTTY")); }
void PtcModem::bpsk() { switchMode(ptc::bpskSequence(), QStringLiteral("BPSK")); }

bool PtcModem::toggleShift()
{
    // Without an open port the button only shows the choice.
    m_reversed = !m_reversed;
    // Reversed sends "TR 3", normal sends "TR 0"; the returned state is the new one.
    write(ptc::command(m_reversed ? u"TR 3" : u"TR 0"));
    return m_reversed;
}

void PtcModem::escapeOnly() { write(QByteArray(1, ptc::kEscape)); }

} // namespace tev
