#pragma once
// DigitalSession — Responsibilities: the RTTY/PSK operating position without
// its window: the modem DIGIMODUL names and its poll; the received text, a
// character (a line end) at a time through the recognisers, their finds to the
// host and the ".rx" file; the macros the F-keys, the keypad keys and a
// clicked word send; S+P/RUN and Auto CQ; the host's requests in DATAFROMLOG;
// the own band-map spot; QTC reception in contest 119; the modem's PTT and
// the RIT clear after a transmission, handed to the transceiver.
// Collaborations: a DigiModem; ReceivedText, Recognisers, the macros and
// AutoCq (sidecar/digital); the Station (host state, worked calls,
// multipliers); tevdigi.ini and FKeys.ini; a ReceivedView that shows the text.
#include "sidecar/digital/autocq.h"
#include "sidecar/digital/macros.h"
#include "sidecar/digital/receivedtext.h"
#include "sidecar/digital/recognisers.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

namespace tev {

struct Station;
class DigiModem;
class MmttyModem;
class MmvariModem;
class PtcModem;

// What shows the received text: a piece's changes come between beginPiece and
// endPiece, so a view can lay its text out once a piece.
class ReceivedView {
public:
    virtual ~ReceivedView() = default;
    virtual void beginPiece() = 0;
    virtual void endPiece() = 0;
    // The text's last characters (r.replaced, CR LF counted as one) written again as r.spans.
    virtual void rewriteTail(const digital::TailRewrite &r) = 0;
    virtual void append(const QString &text, digital::RxStyle style) = 0;   // line ends CR LF
    // The whole text again (after a cut or a clear); its styles go.
    virtual void showAll(const QString &text) = 0;
};

class DigitalSession final : public QObject {
    Q_OBJECT
public:
    // MMTTY lives with the program (one a process); sharedMmtty finds or starts it.
    DigitalSession(Station &station, std::function<MmttyModem *()> sharedMmtty, QObject *parent = nullptr);
    ~DigitalSession() override;

    void setView(ReceivedView *view) { m_view = view; }
    // Opens the modem and starts its poll; false when it cannot be used.
    bool openModem();
    // The line begun to the ".rx" file, the modem closed.
    void close();

    // Received text, a piece of any size: the recognisers see it a character
    // (a line end) at a time, as they would from a modem that sends one.
    void AddChar(const QString &text, bool block = false);
    void clearReceived();
    void FTaste_Senden(const QString &macro, bool show);
    void DataFromLog_Process();
    void SP_RUN_Toggle();
    void setRunMode(bool run);
    void AutoCQ_Toggle();
    void AutoCQ_Tick();
    void autoCqOff();
    void Keypad_Key_Send(const QString &macroKey, const QString &keypadKey);
    // word from Word_At_Position; exchangeWord its punctuation-keeping form.
    void Clicked_Word_Take(const QString &word, const QString &exchangeWord = {});
    // A left click on received text in QTC reception: the QTCs from there to the host.
    void qtcClicked(QStringView fromClick);
    void BandMap_Own_Spot(const QString &call);
    void fKeyPressed(int n, bool shifted, bool stopsAutoCq);
    QString fKeyPreview(int n, bool shifted) const;
    void transmitOn();
    void receive();
    void stopTransmitting(bool stopsAutoCq);
    void sendTyped(QChar c);
    void mmttyVisible(bool visible);
    // The setup window's Apply: the switches the terminal holds.
    void setHeldSettings(bool callTakeOver, bool masterCallCheck, bool autoReport, bool saveText);
    // The setup window's Apply with the same modem: MMVARI takes the new PTT
    // port and sound settings, the PTC is initialised again.
    void modemSettingsChanged(const QString &pttPort);
    // The half-second tick: Auto CQ; every second one the mode to the host,
    // QTC reception and a RIT clear that waited for the transmission's end.
    void halfSecond();
    void FensterPos_Timer();   // the modem's poll

    // DIGIMODUL as the terminal opened with it (0 MMTTY, 1 MMVARI, 2 PTC, 3 fldigi).
    int modemKind() const { return m_modemKind; }
    DigiModem *modem() const { return m_modem; }
    PtcModem *ptc() const { return m_ptc; }
    MmttyModem *mmtty() const { return m_mmtty; }
    MmvariModem *mmvari() const { return m_mmvari; }
    bool qtcReceiveMode() const { return m_qtcReceiveMode; }
    const QString &lastDetectedCall() const { return m_lastDetectedCall; }
    digital::MasterCalls &masterCalls() { return m_recognisers.master(); }
    const digital::AutoCq &autoCq() const { return m_autoCqClock; }
    bool transmitting() const { return m_transmitting; }
    bool runMode() const { return m_runMode; }
    const digital::ReceivedText &received() const { return m_received; }

Q_SIGNALS:
    void runModeChanged(bool run);
    void autoCqChanged();                              // on or off, or its caption
    void macroSent(const QString &text, bool show);    // what a macro typed into the transmit view
    void hostMessage(const QString &text);             // the host's MSGBOX
    void polled();
    void radioPtt();                                   // TRXCONTROL/TEV_TRXCONTROL_PTT was written
    void radioRitClear();

private:
    void addReceived(const QString &text, bool block);   // one character or line end
    void setUpDetection();
    const digital::DetectionContext &detectionContext();
    void showDetected(const digital::Detected &found);
    void writeDigi(QStringView key, const QString &value);
    void ExternesModem_PTT(bool on);
    void saveLine(const QString &line);
    QString fKeyMacro(const QString &key) const;
    digital::MacroValues macroValues() const;
    int autoCqSeconds() const;   // FKeys.ini AUTOCQTIME, read at every toggle

    Station &m_station;
    ReceivedView *m_view = nullptr;
    std::unique_ptr<DigiModem> m_ownModem;
    DigiModem *m_modem = nullptr;   // MMTTY's lives with the program, the others with the session
    PtcModem *m_ptc = nullptr;
    MmttyModem *m_mmtty = nullptr;
    MmvariModem *m_mmvari = nullptr;
    int m_modemKind = 0;
    QTimer m_poll;
    digital::AutoCq m_autoCqClock;
    digital::ReceivedText m_received;
    digital::Recognisers m_recognisers;
    digital::DetectionContext m_context;
    digital::RxStyle m_style = digital::RxStyle::Base;
    bool m_qtcReceiveMode = false;
    bool m_transmitting = false, m_runMode = false, m_halfTick = false;
    bool m_saveText = false;
    bool m_ritClearPending = false;   // <RITCLEAR>: the transceiver's RIT is cleared after the transmission
    QString m_lastDetectedCall;       // Last_Detected_Call: the INS key takes it over
};

} // namespace tev
