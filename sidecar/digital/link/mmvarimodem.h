#pragma once
// MMVARI — the sound-card modem that lives as controls on the terminal: the
// modem, its spectrum view and level meter. MmvariControl is their face: the
// members by dispatch number (ch0 members with index 0) and the events they
// raise. MmvariModem drives them as the terminal's DigiModem; the frame's
// boxes and buttons call its named operations. LoopbackMmvari is a control
// that sends nothing on the air: it records every member call and gives
// transmitted text back as received text.
#include "sidecar/digital/link/digimodem.h"

#include <QStringList>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>
#include <tuple>

namespace tev {

class Profile;

class MmvariControl : public QObject {
    Q_OBJECT
public:
    enum Control { Modem, View, Level };
    using QObject::QObject;
    ~MmvariControl() override = default;
    // index -1: a plain member; 0..: an indexed member (ch0 = index 0).
    virtual QVariant get(Control control, int id, int index = -1) = 0;
    virtual void set(Control control, int id, const QVariant &value, int index = -1) = 0;
    virtual QVariant invoke(Control control, int id, const QVariantList &args = {}) = 0;

Q_SIGNALS:
    void rxText(int channel, const QString &text);
    void txState(int state);
    void txButtonState(int state);
    void txFrequency(int hz);
    void rxFrequency(int channel, int hz);
    void netChanged(bool on);
    void modeChanged(int channel, int index, const QString &name);
    void viewClick(double hz);
    void viewRightClick(double hz);
};

class LoopbackMmvari final : public MmvariControl {
    Q_OBJECT
public:
    using MmvariControl::MmvariControl;
    QVariant get(Control control, int id, int index = -1) override;
    void set(Control control, int id, const QVariant &value, int index = -1) override;
    QVariant invoke(Control control, int id, const QVariantList &args = {}) override;
    // Every call, in order: "set 0:11[-1]=true", "get 0:16[-1]", "call 0:59 CQ".
    QStringList calls;

private:
    std::map<std::tuple<int, int, int>, QVariant> m_values;
};

class MmvariModem final : public DigiModem {
    Q_OBJECT
public:
    using Factory = std::function<std::unique_ptr<MmvariControl>()>;
    // Where the controls come from (a bridge to MMVARI, or the loopback in
    // tests); without one, MMVARI cannot be opened here.
    static void setControlFactory(Factory factory);

    MmvariModem(const Profile &profile, QObject *parent = nullptr);
    ~MmvariModem() override;

    bool open() override;    // MMVARI_Initialisieren
    void close() override;   // DIGI/MODE := the modem's mode
    bool isOpen() const override { return m_control != nullptr; }
    bool transmitting() const override;
    void transmitOn() override;   // MMVARI_TX_Toggle
    void receive() override;      // MMVARI_TX_Off
    void sendTyped(QChar c) override;
    void sendMacro(const QString &text) override;
    QString modeText() const override;
    void breakOff();              // a transmission or Auto CQ broken off: member 32 := 0
    // The PTT port and line, the sound card, level, shift and channel from
    // tevdigi.ini, at opening and after the setup window's Apply.
    void soundSettings(const QString &pttPort);
    void ritCleared();            // the receive carrier to the transmit carrier

    MmvariControl *control() const { return m_control.get(); }
    QStringList modes() const { return m_modes; }
    QString mode() const;
    // The frame's boxes and buttons.
    void setMode(const QString &name);
    void setRxMark(double hz);    // CBRX: the carrier half a shift above the mark
    void setTxMark(int hz);       // CBTX
    void ham();                   // both carriers to DIGI/MARKFREQ
    void bandPass(int index);
    void afc(bool on);
    void net(bool on);
    void clickedAt(double hz);    // a click on the view: RTTY only, the receive carrier there
    // The view's popup and the display items of the Setup menu.
    void txToRx();                // "Set TX to RX Mark Freq"
    void rxToTx();                // "Set RX to TX Mark Freq"
    void notchHere(double hz);
    void deleteAllNotches();
    int notches() const;
    void setMarker(double hz);    // the view's marker while the popup is open; 0 clears it
    void setWaterfall(bool on);   // waterfall, else FFT spectrum; DIGI/WTYPE
    void setBandwidth(int hz);    // DIGI/WWIDTHFREQ
    void setFftScale(int scale);  // 0 high, 1 low; DIGI/WFFTTYPE

Q_SIGNALS:
    void txButtonCaption(const QString &caption, int state);
    void txMarkChanged(int hz);
    void rxMarkChanged(int hz);
    void netStateChanged(bool on);
    void modeIndexChanged(int index);
    void popupRequested(double hz);   // a right click beside every notch

private:
    int shift() const;
    const Profile &m_profile;
    std::unique_ptr<MmvariControl> m_control;
    QStringList m_modes;
    int m_txState = 0;
};

} // namespace tev
