/*
 * Runs MMVARI through the abstract MmvariControl, whose members are addressed by control kind
 * (Modem, View), dispatch number and optional channel index. A process-wide factory supplies the
 * control. open() builds it, turns its signals into DigiModem and frame signals, and loads the
 * starting settings from tevdigi.ini. close() writes the mode back to the profile and destroys the
 * control. Every other operation does nothing while no control exists. LoopbackMmvari stands in
 * for the real controls: it logs each call as text, keeps set values in a map keyed by (control,
 * id, index), serves a fixed mode list, and acts out the transmit switch and the echo of sent
 * text.
 */
#include "sidecar/digital/link/mmvarimodem.h"

#include "common/keys/cwptt.h"
#include "common/keys/tevdigi.h"
#include "common/messagebox.h"
#include "common/profile.h"

#include <QTimer>

#include <cmath>

namespace tev {

namespace {
// A function-local static, shared by every MmvariModem, and empty until setControlFactory is
// called.
MmvariModem::Factory &factory()
{
    static MmvariModem::Factory f;
    return f;
}
constexpr auto M = MmvariControl::Modem;
constexpr auto V = MmvariControl::View;
} // namespace

// --- the loopback control -------------------------------------------------

QVariant LoopbackMmvari::get(Control control, int id, int index)
{
    // Logged before answering; for example get(Modem, 16) records "get 0:16[-1]".
    calls << QStringLiteral("get %1:%2[%3]").arg(control).arg(id).arg(index);
    // Members 16 (mode count) and 77 (mode name by index) come from this fixed six-entry list, not
    // from the map.
    static const QStringList modes{QStringLiteral("GMSK"), QStringLiteral("FSK"), QStringLiteral("BPSK"),
                                   QStringLiteral("bpsk-L"), QStringLiteral("rtty-L"), QStringLiteral("rtty-U")};
    if (control == Modem && id == 16)
        return int(modes.size());
    if (control == Modem && id == 77)
        return modes.value(index);
    const auto it = m_values.find({control, id, index});
    // A member never set reads as 0, so get(Modem, 11) before any set gives false.
    return it == m_values.end() ? QVariant(0) : it->second;
}

void LoopbackMmvari::set(Control control, int id, const QVariant &value, int index)
{
    calls << QStringLiteral("set %1:%2[%3]=%4").arg(control).arg(id).arg(index).arg(value.toString());
    // The old transmit flag is read before the store so that only a real change emits. operator[]
    // inserts an empty QVariant, which reads false.
    const bool wasOn = m_values[{Modem, 11, -1}].toBool();
    m_values[{control, id, index}] = value;
    if (control != Modem)
        return;
    // Setting 11 to false while it is already false emits nothing; open() relies on this to stay
    // silent.
    if (id == 11 && value.toBool() != wasOn) {
        Q_EMIT txState(value.toBool() ? 1 : 0);
        Q_EMIT txButtonState(value.toBool() ? 1 : 0);
    }
    if (id == 17 && value.toBool()) {   // back to receive once the queued text has gone out
        // Member 17 ends transmit 50 ms later through set itself, so the change still emits
        // txState(0) and txButtonState(0).
        QTimer::singleShot(50, this, [this] { set(Modem, 11, false); });
    }
    // QVariant::toInt converts a text value, so open()'s "2125" emits 2125.
    if (id == 2)
        Q_EMIT txFrequency(value.toInt());
    if (id == 80 && index == 0)
        Q_EMIT rxFrequency(0, value.toInt());
}

QVariant LoopbackMmvari::invoke(Control control, int id, const QVariantList &args)
{
    QStringList shown;
    for (const QVariant &a : args)
        shown << a.toString();
    calls << QStringLiteral("call %1:%2 %3").arg(control).arg(id).arg(shown.join(u','));
    // Text sent through 59 comes back on channel 0 only while 11 is on, and only the first
    // argument does.
    if (control == Modem && id == 59 && m_values[{Modem, 11, -1}].toBool() && !args.isEmpty())
        Q_EMIT rxText(0, args.front().toString());   // the air brings it back
    return {};
}

// --- the modem ------------------------------------------------------------

void MmvariModem::setControlFactory(Factory f) { factory() = std::move(f); }

MmvariModem::MmvariModem(const Profile &profile, QObject *parent) : DigiModem(parent), m_profile(profile) {}

MmvariModem::~MmvariModem() = default;

int MmvariModem::shift() const { return m_profile.read(keys::tevdigi::SHIFT).toInt(); }

bool MmvariModem::open()
{
    // A missing factory or one returning null leaves m_control empty, so isOpen() stays false. A
    // second open() replaces the old control and its connections.
    if (!factory() || !(m_control = factory()())) {
        Message_Box(QStringLiteral("MMVARI's controls are not available on this station; choose another modem in the terminal's setup."));
        return false;
    }
    MmvariControl &c = *m_control;
    connect(&c, &MmvariControl::rxText, this, [this](int channel, const QString &text) {
        // Only channel 0 counts, and a lone newline is dropped.
        if (channel == 0 && text != u"\n")
            Q_EMIT received(text, false);
    });
    connect(&c, &MmvariControl::txState, this, [this](int state) { reportPtt(state == 1); });
    connect(&c, &MmvariControl::txButtonState, this, [this](int state) {
        m_txState = state;
        const char *captions[] = {"TX", "RX", "ReqRX", "Wait"};
        // States 0 to 3 map to TX, RX, ReqRX and Wait; any other state shows "Tone".
        Q_EMIT txButtonCaption(state >= 0 && state <= 3 ? QLatin1String(captions[state]) : QLatin1String("Tone"), state);
    });
    connect(&c, &MmvariControl::txFrequency, this, &MmvariModem::txMarkChanged);
    connect(&c, &MmvariControl::rxFrequency, this, [this](int channel, int hz) {
        if (channel == 0)
            Q_EMIT rxMarkChanged(hz);
    });
    connect(&c, &MmvariControl::netChanged, this, &MmvariModem::netStateChanged);
    connect(&c, &MmvariControl::modeChanged, this, [this](int channel, int index, const QString &) {
        if (channel == 0)
            Q_EMIT modeIndexChanged(index);
    });
    connect(&c, &MmvariControl::viewClick, this, &MmvariModem::clickedAt);
    connect(&c, &MmvariControl::viewRightClick, this, [this](double hz) {
        // View member 20 is one-based, so 2 deletes notch index 1; 0 means no notch under the
        // pointer, and the popup opens instead.
        if (const int notch = m_control->get(V, 20).toInt(); notch != 0)
            m_control->invoke(M, 72, {notch - 1});   // a right click on a notch deletes it
        else
            Q_EMIT popupRequested(hz);
    });

    const QString mark = m_profile.read(keys::tevdigi::MARKFREQ);
    c.get(M, 24);
    c.set(V, 11, false);
    m_modes.clear();
    // The mode list is rebuilt from the control on each open.
    for (int i = 0, n = c.get(M, 16).toInt(); i < n; ++i)
        m_modes << c.get(M, 77, i).toString();
    // The mode comes from DIGI/MODE, which close() writes back.
    c.set(M, 78, m_profile.read(keys::tevdigi::DIGI_MODE), 0);
    // The receive carrier is set as a number on channel 0; the transmit carrier (2) gets the
    // setting's text.
    c.set(M, 80, mark.toInt(), 0);
    c.set(M, 2, mark);
    c.set(V, 4, m_profile.read(keys::tevdigi::WWIDTHFREQ).toInt());
    // The view's left edge is the receive carrier minus half the width: rx 2125 with width 1000
    // gives 1625. It reads back 80 and V4, so those must be set first.
    c.set(V, 3, c.get(M, 80, 0).toInt() - c.get(V, 4).toInt() / 2);
    c.set(M, 35, m_profile.read(keys::tevdigi::WFFTTYPE).toInt());
    c.set(M, 1, 0);
    c.set(V, 8, m_profile.read(keys::tevdigi::WTYPE).toInt());
    c.set(M, 8, false);
    c.set(M, 86, false, 0);
    c.set(M, 4, true);
    c.set(M, 91, true, 0);
    c.set(M, 6, false);
    c.set(M, 7, false);
    c.set(M, 42, 0);
    c.set(M, 34, true);
    // Opening the terminal never keys the transmitter: the transmit flag is
    // only cleared here, never pulsed.
    c.set(M, 11, false);
    soundSettings(m_profile.read(keys::cwptt::PORTNUMBER));
    bandPass(0);
    return true;
}

// Also called after the setup window's Apply, so it only writes members and does nothing without a
// control.
void MmvariModem::soundSettings(const QString &pttPort)
{
    if (!m_control)
        return;
    MmvariControl &c = *m_control;
    c.set(M, 33, pttPort);
    // Any PTTLINE other than "0" sets index 1 of member 95 and clears index 0; "0" does the
    // reverse.
    const bool dtr = m_profile.read(keys::tevdigi::PTTLINE) != u"0";
    c.set(M, 95, !dtr, 0);
    c.set(M, 95, dtr, 1);
    c.set(M, 19, m_profile.read(keys::tevdigi::DEVICEID));
    c.set(M, 23, m_profile.read(keys::tevdigi::DIGITALOUTPUTLEVEL).toInt());
    c.set(M, 46, shift());
    c.set(M, 92, shift(), 0);
    c.set(M, 20, m_profile.read(keys::tevdigi::CHANNEL).toInt());
}

void MmvariModem::close()
{
    if (!m_control)
        return;
    // The mode is read through the control, so it must be saved before the reset.
    m_profile.write(keys::tevdigi::DIGI_MODE, mode());
    m_control.reset();
}

bool MmvariModem::transmitting() const { return m_control && m_control->get(M, 11).toBool(); }

QString MmvariModem::mode() const { return m_control ? m_control->get(M, 78, 0).toString() : QString(); }

// Example: "rtty-L" becomes "RTTY", "FSK" or "GMSK" becomes "BPSK", and a name matching neither
// gives an empty string.
QString MmvariModem::modeText() const
{
    // The last match wins: "RTTY", then "BPSK" for the PSK family.
    const QString m = mode().toUpper();
    QString text;
    if (m.contains(u"RTTY"))
        text = QStringLiteral("RTTY");
    for (const char *psk : {"BPSK", "GMSK", "FSK"})
        if (m.contains(QLatin1String(psk)))
            text = QStringLiteral("BPSK");
    return text;
}

void MmvariModem::transmitOn()
{
    if (!m_control)
        return;
    // The first press keys the transmitter; a second one only asks for receive once the queued
    // text has gone.
    if (!m_control->get(M, 11).toBool())
        m_control->set(M, 11, true);
    else
        m_control->set(M, 17, true);   // a second press: back to receive once the text has gone
}

void MmvariModem::receive()
{
    if (!m_control)
        return;
    m_control->set(M, 11, false);
    // The transmitter is cleared first; member 32 then breaks off any transmission or Auto CQ.
    breakOff();
}

void MmvariModem::breakOff()
{
    if (m_control)
        m_control->set(M, 32, 0);
}

void MmvariModem::sendTyped(QChar c)
{
    if (m_control)
        m_control->invoke(M, 59, {QString(c)});
}

void MmvariModem::sendMacro(const QString &text)
{
    if (!m_control)
        return;
    // Transmit, queue the text, then ask for receive after it, the same order the loopback acts
    // on.
    m_control->set(M, 11, true);
    m_control->invoke(M, 59, {text});
    m_control->set(M, 17, true);
}

void MmvariModem::ritCleared()
{
    if (m_control)
        m_control->set(M, 80, m_control->get(M, 2).toInt(), 0);
}

void MmvariModem::setMode(const QString &name)
{
    if (m_control)
        m_control->set(M, 78, name, 0);
}

void MmvariModem::setRxMark(double hz)
{
    // The carrier sits half a shift above the given mark and is rounded: 2125 with shift 170 gives
    // 2210.
    if (m_control)
        m_control->set(M, 80, int(std::lround(hz + shift() / 2.0)), 0);
}

void MmvariModem::setTxMark(int hz)
{
    // Integer division: shift 170 adds 85, so 2125 becomes "2210".
    if (m_control)
        m_control->set(M, 2, QString::number(hz + shift() / 2));
}

void MmvariModem::ham()
{
    if (!m_control)
        return;
    const QString mark = m_profile.read(keys::tevdigi::MARKFREQ);
    m_control->set(M, 80, mark.toInt(), 0);
    m_control->set(M, 2, mark);
}

void MmvariModem::bandPass(int index)
{
    if (m_control)
        m_control->set(M, 18, index);
}

void MmvariModem::afc(bool on)
{
    if (m_control)
        m_control->set(M, 86, on, 0);
}

void MmvariModem::net(bool on)
{
    if (m_control)
        m_control->set(M, 8, on);
}

void MmvariModem::clickedAt(double hz)
{
    // In PSK a click only looks; in RTTY it tunes the receiver half a shift up.
    if (mode().toUpper().contains(u"RTTY"))
        setRxMark(hz);
}

} // namespace tev

namespace tev {

void MmvariModem::txToRx()
{
    // The receive carrier's value is passed on as it is.
    if (m_control)
        m_control->set(M, 2, m_control->get(M, 80, 0));
}

void MmvariModem::rxToTx()
{
    if (m_control)
        m_control->set(M, 80, m_control->get(M, 2).toInt(), 0);
}

void MmvariModem::notchHere(double hz)
{
    if (m_control)
        m_control->invoke(M, 71, {hz});
}

void MmvariModem::deleteAllNotches()
{
    // −1 asks member 72 to delete every notch, unlike the single-notch index of a right click.
    if (m_control)
        m_control->invoke(M, 72, {-1});
}

int MmvariModem::notches() const { return m_control ? m_control->get(M, 53).toInt() : 0; }

void MmvariModem::setMarker(double hz)
{
    if (m_control)
        m_control->set(V, 12, int(hz));
}

void MmvariModem::setWaterfall(bool on)
{
    if (!m_control)
        return;
    m_control->set(V, 8, on ? 1 : 0);
    // Member 1 is reset to 0 here, as open() does after loading the view type.
    m_control->set(M, 1, 0);
    m_profile.write(keys::tevdigi::WTYPE, on ? u"1" : u"0");
}

void MmvariModem::setBandwidth(int hz)
{
    if (!m_control)
        return;
    m_control->set(V, 4, hz);
    // The view is recentred on the current receive carrier with the new width, then the width is
    // saved.
    m_control->set(V, 3, m_control->get(M, 80, 0).toInt() - hz / 2);
    m_profile.write(keys::tevdigi::WWIDTHFREQ, QString::number(hz));
}

void MmvariModem::setFftScale(int scale)
{
    if (!m_control)
        return;
    m_control->set(M, 35, scale);
    m_profile.write(keys::tevdigi::WFFTTYPE, QString::number(scale));
}

} // namespace tev
