/*
 * Runs the serial link to a transceiver and publishes its state through the profile.
 * TRX_Initialisierung reads the settings, opens the radio port and the optional SAMS tuner port,
 * and starts three timers. readTick polls the radio; the answers go through received and
 * publishReading into the frequency, band and mode keys, and statePublished is emitted once a
 * change has been fully read. setTick drives the PTT lines and carries out what the host wrote
 * into the request keys, emitting requestTaken for each. superviseTick applies changed line
 * settings, declares the radio lost after too many unanswered polls, and reopens a vanished port.
 */
#include "sidecar/trx/link/trxlink.h"

#include "sidecar/trx/link/broadcast.h"
#include "sidecar/trx/link/rigctld.h"

#include "common/errors.h"
#include "common/keys/cwptt.h"
#include "common/keys/trx.h"
#include "common/logging.h"
#include "common/messagebox.h"
#include "common/platform/ports.h"
#include "common/profile.h"
#include "common/utilities.h"
#include "sidecar/callsign/frequency.h"
#include "sidecar/station/station.h"

#include <array>

namespace tev {

namespace {

// readTick counts every poll and received resets the count on any bytes, so the radio is lost once
// a supervise tick sees 16 unanswered polls or more.
constexpr int kLossPolls = 15;   // more polls than this without any answer: lost

// trxBand returns the first range in table order that holds the kHz value, so the order only
// matters where ranges overlap.
struct BandRange {
    int from, to;   // kHz, both included
    const char *band;
};
// The link's own band table: 40 m reaches from 6900 to 7500 kHz here.
constexpr std::array<BandRange, 12> kTrxBands{{
    {430000, 470000, "70"}, {144000, 149000, "2"}, {50000, 54000, "6"}, {28000, 30000, "10"},
    {24000, 25000, "12"},   {21000, 21500, "15"},  {18000, 19000, "17"}, {14000, 15000, "20"},
    {10000, 11000, "30"},   {6900, 7500, "40"},    {3000, 4000, "80"},   {1500, 2100, "160"},
}};

// The sideband of a band for the automatic mode.
struct Sideband {
    // The band strings must match those of kTrxBands, since TRX_Mode_berechnen compares them
    // exactly.
    const char *band, *mode;
};
constexpr std::array<Sideband, 12> kSidebands{{{"70", "USB"}, {"2", "USB"}, {"6", "USB"}, {"10", "USB"},
                                               {"12", "USB"}, {"15", "USB"}, {"17", "USB"}, {"20", "USB"},
                                               {"30", "USB"}, {"40", "LSB"}, {"80", "LSB"}, {"160", "LSB"}}};

// The port's own RTS and DTR.
class PortLines final : public SerialLines {
public:
    // Keeps a reference to the port, so the port must outlive these lines; TrxLink owns both.
    explicit PortLines(QSerialPort &port) : m_port(port) {}
    void setRts(bool on) override
    {
        // Changing a line on a closed port is skipped, not queued; superviseTick sets the ALWAYS
        // lines again on every tick.
        if (m_port.isOpen())
            m_port.setRequestToSend(on);
    }
    void setDtr(bool on) override
    {
        if (m_port.isOpen())
            m_port.setDataTerminalReady(on);
    }

private:
    QSerialPort &m_port;
};

// Reports an error as one line, attributed to TRXForm.
void report(QStringView procedure, const std::exception &e)
{
    reportError(ErrorStyle::OneLine, procedure, Where::form(QStringLiteral("TRXForm")), e);
}

} // namespace

// Integer division truncates to 100 Hz: 7025399 Hz gives 7 and 70253 % 10000 = 253, so "7.0253";
// 14074000 gives "14.0740".
QString frequencyText(Hertz hz)
{
    return QStringLiteral("%1.%2").arg(hz / 1000000).arg(hz / 100 % 10000, 4, 10, QLatin1Char('0'));
}

QString trxBand(Hertz hz)
{
    // Truncates to whole kHz, so 7025999 Hz is 7025 kHz, which is "40"; a frequency outside every
    // range gives an empty band.
    const Hertz kHz = hz / 1000;
    for (const BandRange &b : kTrxBands)
        if (kHz >= b.from && kHz <= b.to)
            return QLatin1String(b.band);
    return {};
}

// Gives an empty mode for any band not in kSidebands, including the empty band that trxBand gives
// outside its table.
QString TRX_Mode_berechnen(QStringView band)
{
    for (const Sideband &s : kSidebands)
        if (band == QLatin1String(s.band))
            return QLatin1String(s.mode);
    return {};
}

Hertz transverterMapped(Hertz hz, int transverter2, int transverter70)
{
    // 28 MHz becomes 144 or 432 MHz, 29 MHz 145 or 433 MHz.
    if (hz < 28000000 || hz >= 30000000)
        return hz;
    // Only 28 to 30 MHz is shifted, and transverter2 wins when both are 1: 28.5 MHz becomes 144.5
    // MHz, or 432.5 MHz with only transverter70.
    if (transverter2 == 1)
        return hz + (144000000 - 28000000);
    if (transverter70 == 1)
        return hz + (432000000 - 28000000);
    return hz;
}

// Only frequencies from 1 MHz up to below 1 GHz fit in ten digits; anything else gives no frame,
// and SAMS_Frequenz_setzen then sends nothing.
QByteArray samsFrame(Hertz hz)
{
    // Ten digits of hertz, as the tuner takes them.
    if (hz < 1000000 || hz >= 1000000000)
        return {};
    const QByteArray bcd = trx::packedBcd(QStringLiteral("%1").arg(hz, 10, 10, QLatin1Char('0')));
    if (bcd.size() != 5)
        return {};
    // The frame is this five-byte head, the five packed bytes in reverse order, and a closing FD.
    QByteArray frame("\xFE\xFE\x00\x00\x00", 5);
    for (int i = 4; i >= 0; --i)   // least significant pair first
        frame.append(bcd[i]);
    return frame + '\xFD';
}

// Each POLLRATE step is 350 ms: 3 gives 1050 ms, 0 or less gives 350 ms, and 20 gives 7000 ms,
// clamped to 5000 ms.
int pollPeriod(int pollRate) { return std::clamp(pollRate * 350, 350, 5000); }

namespace {
// QTimer::setInterval restarts a running timer even for the same period: the
// supervision tick (every 2045 ms) would keep a longer poll from ever firing.
void keepPeriod(QTimer &timer, int ms)
{
    if (timer.interval() != ms)
        timer.setInterval(ms);
}
} // namespace

TrxLink::TrxLink(Station &station, LinkTiming timing)
    : m_station(station), m_timing(timing), m_portLines(std::make_unique<PortLines>(m_port))
{
    // Every RTS and DTR change goes through m_lines, which points at the port's own lines here.
    m_lines = m_portLines.get();
    // A coarse timer may fire 5 % early: 999 ms for POLLRATE 3's 1,050.
    m_readTimer.setTimerType(Qt::PreciseTimer);
    m_setTimer.setTimerType(Qt::PreciseTimer);
    // The intervals are set as well as passed to start(), so a timer started later without an
    // argument uses the same period.
    m_readTimer.setInterval(timing.firstReadMs);
    m_setTimer.setInterval(timing.firstSetMs);
    m_superviseTimer.setInterval(timing.superviseMs);
    connect(&m_readTimer, &QTimer::timeout, this, &TrxLink::readTick);
    connect(&m_setTimer, &QTimer::timeout, this, &TrxLink::setTick);
    connect(&m_superviseTimer, &QTimer::timeout, this, &TrxLink::superviseTick);
    // A port that vanishes (the adapter pulled, the simulator gone) is closed;
    // the supervision opens it again.
    connect(&m_port, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
        // Only a resource error on an open port counts. The close is queued to run after this
        // handler returns; superviseTick then finds a wanted port closed and keeps reopening it.
        if (e == QSerialPort::ResourceError && m_port.isOpen()) {
            qCWarning(lcTrx) << "the port" << m_port.portName() << "went away:" << m_port.errorString();
            QMetaObject::invokeMethod(this, [this] { m_port.close(); }, Qt::QueuedConnection);
        }
    });
}

TrxLink::~TrxLink() = default;

// While CW_ACTIV is 1, polling, supervision and host requests pause; PTT is still set.
// TRX_Initialisierung writes it back to 0.
bool TrxLink::cwActive() const { return m_station.profile.read(keys::cwptt::CW_ACTIV) == 1; }

// quiet suppresses the message box, so the repeated reopen attempts of superviseTick stay silent.
bool TrxLink::openPort(bool quiet)
{
    if (!platform::openSerialPort(m_port, m_station.profile, m_settings.line)) {
        if (!quiet) {
            BoxRequest box;
            box.text = QStringLiteral("TRX initialization failure: can not open %1 port.").arg(m_settings.line.port);
            Message_Box(box);
        }
        return false;
    }
    // Both lines start low, so PTT is released whenever the port opens.
    m_lines->setRts(false);
    m_lines->setDtr(false);
    return true;
}

void TrxLink::TRX_Initialisierung()
{
    guarded(ErrorStyle::OneLine, u"TRX_Initialisierung", Where::form(QStringLiteral("TRXForm")), [&] {
        m_settings = TrxSettings::read(m_station.profile);
        updateRigctldServer(m_station, *this);
        updateRadioBroadcast(m_station, *this);
        // The radio object may be null; every use of m_radio checks for that first.
        m_radio = trx::makeRadio(m_settings.type, m_settings.icomAddress);
        m_group = trx::radioGroup(m_settings.type);
        m_pollWithoutAnswer = 0;
        // Mode requests and published modes are held back while this counter is below
        // kModeHoldTicks.
        m_modeHoldCount = 100;
        m_lastFrequency.reset();
        m_lastMode.clear();
        m_readingsSinceChange = 0;
        m_station.profile.write(keys::cwptt::CW_ACTIV, u"0");
        Q_EMIT statusChanged(QStringLiteral("TRX Initialisation"));

        if (m_port.isOpen())
            m_port.close();
        m_linkOk = false;
        m_portWanted = false;
        // TEV_TRXCONTROL stays 0 until the port opens; superviseTick then keeps it in step with
        // m_linkOk.
        m_station.profile.write(keys::trx::TEV_TRXCONTROL, u"0");
        // With port NONE, or when the open fails, m_portWanted stays false, so supervision never
        // tries to reopen it.
        if (m_settings.line.port != u"NONE" && openPort(false)) {
            m_linkOk = true;
            m_portWanted = true;
            m_station.profile.write(keys::trx::TEV_TRXCONTROL, u"1");
        }

        if (m_sams.isOpen())
            m_sams.close();
        // A SAMS port that fails to open only shows a box; the radio link goes on, and
        // SAMS_Frequenz_setzen skips a closed port.
        if (m_settings.samsLine.port != u"NONE" && m_settings.sams > 0) {
            Q_EMIT statusChanged(QStringLiteral("SAMS Initialisation"));
            if (!platform::openSerialPort(m_sams, m_station.profile, m_settings.samsLine)) {
                BoxRequest box;
                box.text = QStringLiteral("SAMS initialization failure: can not open %1 port.").arg(m_settings.samsLine.port);
                Message_Box(box);
            }
        }

        if (m_linkOk) {
            if (m_radio)
                if (const QByteArray start = m_radio->startCommand(); !start.isEmpty())
                    m_port.write(start);
            Q_EMIT filterWindowWanted(m_settings.filterSetup == 1 && trx::filterCapable(m_settings.type));
        }
        Q_EMIT statusChanged(QString());
        // Without m_timing.timers the timers stay stopped, and the ticks run only when called
        // directly.
        if (m_timing.timers) {
            m_readTimer.start(m_timing.firstReadMs);
            m_setTimer.start(m_timing.firstSetMs);
            m_superviseTimer.start();
        }
    });
}

void TrxLink::readTick()
{
    if (!m_port.isOpen() || cwActive())
        return;
    try {
        // The answers to the previous poll are read before the next poll goes out, so a reply is
        // handled one tick after its poll.
        received(m_port.readAll());
        if (m_radio) {
            const trx::Poll poll = m_radio->poll();
            if (poll.clearInput)
                m_port.clear(QSerialPort::Input);
            m_port.write(poll.bytes);
        }
        // This is counted after every poll, so a tick whose read reset the count leaves it at 1.
        ++m_pollWithoutAnswer;
    } catch (const std::exception &e) {
        report(u"TRXLesenTimer_Timer", e);
    }
}

void TrxLink::received(const QByteArray &text)
{
    if (text.isEmpty())
        return;
    if (m_radio)
        publishReading(m_radio->read(text));
    m_pollWithoutAnswer = 0;   // anything at all counts as an answer
    m_linkOk = true;
}

void TrxLink::publishReading(const trx::Reading &r)
{
    // A reading with nothing in it changes no key and does not advance the change count.
    if (!r.frequency && !r.unreadable && r.mode.isEmpty())
        return;
    TRX_Frequenz_Ausgeben(r);
    if (!r.mode.isEmpty())
        TRX_Mode_Ausgeben(r.mode);
    // A band key changes frequency and mode at once; a radio asked for one at
    // a time tells the other a poll later. The change is told once, when
    // everything has been read since.
    if (m_readingsSinceChange > 0 && ++m_readingsSinceChange > (m_radio ? m_radio->pollsPerState() : 1)) {
        // With pollsPerState 2, a change sets the count to 1 and the same reading raises it to 2.
        // The next reading raises it to 3, which is above 2, so statePublished is emitted. Changes
        // made in between do not restart the count.
        m_readingsSinceChange = 0;
        Q_EMIT statePublished();
    }
}

void TrxLink::setTick()
{
    if (!m_linkOk || !m_port.isOpen())
        return;
    // The period is 70 ms when RTS or DTR is the PTT line, else 703 ms; keepPeriod avoids
    // restarting the timer when the period has not changed.
    const bool ptt = m_settings.rts == u"PTT" || m_settings.dtr == u"PTT";
    keepPeriod(m_setTimer, ptt ? 70 : 703);
    TRX_PTT_Setzen();
    if (!cwActive())
        TRX_Requests_Execute(QString(), 1);
}

void TrxLink::runSteps(const trx::Steps &steps)
{
    for (const trx::Step &s : steps) {
        // Checked before each step, because the port can close between steps.
        if (!m_port.isOpen())
            return;
        m_port.write(s.bytes);
        if (s.waitAfter) {
            // After such a step the output is flushed, the code waits 500 ms, and the input is
            // discarded, so readTick does not read what arrived during the step.
            m_port.flush();
            Wait_Ms(500);
            m_port.clear(QSerialPort::Input);
        }
    }
}

void TrxLink::TRX_Requests_Execute(const QString &given, int vfo)
{
    if (!m_linkOk || !m_port.isOpen())
        return;
    const Profile &p = m_station.profile;
    // A given frequency bypasses the key and emits no requestTaken, but the key is still cleared
    // below.
    const QString frequency = given.isEmpty() ? p.read(keys::trx::TEV_TRXCONTROL_SETFREQUENCY) : given;
    if (!frequency.isEmpty()) {
        if (m_radio) {
            try {
                runSteps(m_radio->setFrequency(frequency, vfo));
            } catch (const std::exception &e) {
                reportError(ErrorStyle::OneLine, QString(m_group + QStringLiteral("_FrequenzSetzen")),
                            Where::module(QStringLiteral("TRX_Auslesen")), e);
            }
        }
        // The key is cleared even when setting the frequency threw, so a failing request is not
        // retried on every tick.
        p.write(keys::trx::TEV_TRXCONTROL_SETFREQUENCY, u"");
        if (given.isEmpty())
            Q_EMIT requestTaken(0, frequency);
        // In SSB the sideband follows the new frequency: "07.0253" loses its dot and its last
        // digit to become 7025, and the mode found for that band goes into the mode key, which the
        // code below handles in the same call.
        if (vfo != 2 && m_station.host.lastMode == u"SSB") {
            QString digits = frequency;
            digits.remove(u'.');
            digits.chop(1);
            p.write(keys::trx::TEV_TRXCONTROL_SETMODE, TRX_Mode_berechnen(Band_From_Frequency(digits.toDouble())));
        }
    }
    const QString mode = p.read(keys::trx::TEV_TRXCONTROL_SETMODE);
    // While the mode is held, each tick counts up and clears the mode key, but still reports the
    // request as taken, so the requester does not send it again.
    if (m_modeHoldCount < kModeHoldTicks) {
        ++m_modeHoldCount;
        p.write(keys::trx::TEV_TRXCONTROL_SETMODE, u"");
        if (!mode.isEmpty())
            Q_EMIT requestTaken(1, mode);   // taken, and let go while the mode is held
        return;
    }
    if (mode.isEmpty())
        return;
    Q_EMIT requestTaken(1, mode);
    if (m_radio) {
        m_port.write(m_radio->setMode(mode));
        // The sent mode is published before the hold starts at 474; readings from the radio are
        // ignored until the hold ends.
        TRX_Mode_Ausgeben(mode);
    }
    p.write(keys::trx::TEV_TRXCONTROL_SETMODE, u"");
    m_modeHoldCount = 0;
}

void TrxLink::TRX_Mode_Ausgeben(const QString &mode)
{
    // Modes read during the hold are dropped, so a poll answer cannot overwrite the mode just set.
    if (m_modeHoldCount < kModeHoldTicks)
        return;
    m_station.profile.write(keys::trx::TEV_TRXCONTROL_MODE, mode);
    if (mode != m_lastMode) {
        m_lastMode = mode;
        stateChanged();
    }
}

void TrxLink::stateChanged()
{
    if (m_readingsSinceChange == 0)
        m_readingsSinceChange = 1;
}

void TrxLink::TRX_Frequenz_Ausgeben(const trx::Reading &r)
{
    if (r.unreadable) {   // no frequency: the next one is published whatever it is
        m_lastFrequency.reset();
        return;
    }
    if (!r.frequency)
        return;
    const Hertz hz = transverterMapped(*r.frequency, m_settings.transverter2, m_settings.transverter70);
    // The frequency is compared after transverter mapping; an unchanged value writes no key and
    // sends no SAMS frame.
    if (hz == m_lastFrequency)
        return;
    m_lastFrequency = hz;
    m_station.profile.write(keys::trx::TEV_TRXCONTROL_FREQUENCY, frequencyText(hz));
    SAMS_Frequenz_setzen(hz);
    TRX_Band_Ausgeben(hz);
    stateChanged();
}

void TrxLink::TRX_Band_Ausgeben(Hertz hz)
{
    const QString band = trxBand(hz);
    // A frequency outside the table leaves the old band key in place.
    if (!band.isEmpty())
        m_station.profile.write(keys::trx::TEV_TRXCONTROL_BAND, band);
}

void TrxLink::SAMS_Frequenz_setzen(Hertz hz)
{
    if (m_settings.sams == 0 || !m_sams.isOpen())
        return;
    const QByteArray frame = samsFrame(hz);
    if (!frame.isEmpty())
        m_sams.write(frame);
}

void TrxLink::TRX_PTT_Setzen()
{
    const bool rtsPtt = m_settings.rts == u"PTT", dtrPtt = m_settings.dtr == u"PTT";
    if ((!rtsPtt && !dtrPtt) || !m_linkOk || !m_port.isOpen())
        return;
    const int ptt = m_station.profile.read(keys::trx::TEV_TRXCONTROL_PTT);
    // Only a change of the key does anything, so PTT lines set by other code are not overwritten
    // on every tick.
    if (ptt == m_lastPtt)
        return;
    m_lastPtt = ptt;
    // A value other than 0 or 1 is stored but moves no line; the same value repeated after it is
    // then ignored.
    if (ptt != 0 && ptt != 1)
        return;
    if (rtsPtt)
        m_lines->setRts(ptt == 1);
    if (dtrPtt)
        m_lines->setDtr(ptt == 1);
}

void TrxLink::TRX_RIT_ruecksetzen()
{
    if (!m_linkOk || !m_port.isOpen() || !m_radio)
        return;
    // An empty command means the radio has no RIT clear, and nothing is sent.
    if (const QByteArray rit = m_radio->clearRit(); !rit.isEmpty())
        m_port.write(rit);
}

void TrxLink::send(const QByteArray &bytes)
{
    // Bytes for a closed port are dropped.
    if (m_port.isOpen())
        m_port.write(bytes);
}

void TrxLink::superviseTick()
{
    if (cwActive())
        return;
    const Profile &p = m_station.profile;
    // Handshake and line settings are read again on every tick, so profile changes apply without a
    // new TRX_Initialisierung; an unknown handshake leaves the flow control as it is.
    const QString handshake = p.read(keys::trx::HANDSHAKE);
    const QString rts = p.read(keys::trx::TRXRTS), dtr = p.read(keys::trx::TRXDTR);
    m_settings.rts = rts;
    m_settings.dtr = dtr;
    if (m_port.isOpen()) {
        if (handshake == u"OFF")
            m_port.setFlowControl(QSerialPort::NoFlowControl);
        else if (handshake == u"XON/XOFF")
            m_port.setFlowControl(QSerialPort::SoftwareControl);
        else if (handshake == u"CTS")
            m_port.setFlowControl(QSerialPort::HardwareControl);
        if (rts == u"ALWAYS OFF" || rts == u"ALWAYS ON")
            m_lines->setRts(rts == u"ALWAYS ON");
        if (dtr == u"ALWAYS OFF" || dtr == u"ALWAYS ON")
            m_lines->setDtr(dtr == u"ALWAYS ON");
    }
    keepPeriod(m_setTimer, rts == u"PTT" || dtr == u"PTT" ? 70 : 703);
    keepPeriod(m_readTimer, pollPeriod(p.read(keys::trx::POLLRATE)));

    // After the close, the port reopens quietly. m_linkOk comes back only when received gets
    // bytes, and the poll count is reset only then.
    if (m_pollWithoutAnswer > kLossPolls && m_linkOk) {
        qCWarning(lcTrx) << "no answer to" << m_pollWithoutAnswer << "polls: the radio is lost";
        m_linkOk = false;
        p.write(keys::trx::TEV_TRXCONTROL, u"0");
        showLostDialog();
        m_port.close();
        Wait_Ms(m_timing.reopenWaitMs);
        openPort(true);
    } else if (m_portWanted && !m_port.isOpen()) {
        // The port itself went away: keep trying until it is back.
        if (m_linkOk) {
            m_linkOk = false;
            p.write(keys::trx::TEV_TRXCONTROL, u"0");
            showLostDialog();
        }
        if (openPort(true))
            qCWarning(lcTrx) << "the port" << m_settings.line.port << "is open again";
        else
            qCDebug(lcTrx) << "the port" << m_settings.line.port << "cannot be opened yet";
    }
    if (m_linkOk) {
        p.write(keys::trx::TEV_TRXCONTROL, u"1");
        // restored is emitted only after lost, and only once the radio answers again.
        if (m_lostDialogShown) {
            qCWarning(lcTrx) << "the radio answers again";
            closeLostDialog();
        }
    }
}

void TrxLink::showLostDialog()
{
    m_lostDialogShown = true;
    Q_EMIT lost();
}

void TrxLink::closeLostDialog()
{
    m_lostDialogShown = false;
    Q_EMIT restored();
}

void TrxLink::close()
{
    m_readTimer.stop();
    m_setTimer.stop();
    m_superviseTimer.stop();
    // With m_portWanted false, supervision no longer reopens the port, and the published keys are
    // emptied below.
    m_portWanted = false;
    if (m_port.isOpen())
        m_port.close();
    if (m_sams.isOpen())
        m_sams.close();
    const Profile &p = m_station.profile;
    p.write(keys::trx::TEV_TRXCONTROL_BAND, u"");
    p.write(keys::trx::TEV_TRXCONTROL_MODE, u"");
    p.write(keys::trx::TEV_TRXCONTROL_FREQUENCY, u"");
    Q_EMIT closed();
}

} // namespace tev
