#pragma once
// Tevdigi — Responsibilities: the RTTY/PSK operating position: the received
// text (RXWindow) with every modem's characters through AddChar, bounded and
// saved to the ".rx" file when asked; the transmit view (TXWindow) whose keys
// go out while transmitting; the ten function keys and their captions from
// FKeys.ini; Save, Delete, S+P/RUN, the TX and RX buttons and the modem's
// shift; the keyboard of the host's conventions; the host's requests of
// command 51; the own band-map spot; its place and SETUP/ON.
// Auto CQ, the keypad keys and a clicked callsign's take-over; MMTTY's
// docked window over the top frame, or MMVARI's boxes and buttons there.
// The recognisers' finds coloured into the received view and handed to the
// host; QTC traffic in contest 119; the views' fonts and colours.
// Collaborations: a DigiModem (MMTTY, MMVARI, the PTC-II or fldigi); the
// received-text model, the macros and Auto CQ (sidecar/digital); tevdigi.ini
// (SETUP, DATAFROMDIGI, DATAFROMLOG, MODEM, NUMBLOCKKEYS) and FKeys.ini; the
// transceiver link for PTT and RIT.
#include "sidecar/digital/autocq.h"
#include "sidecar/digital/macros.h"
#include "sidecar/digital/receivedtext.h"
#include "sidecar/digital/recognisers.h"

#include <QPointer>
#include <QTextCharFormat>
#include <QTimer>
#include <QWidget>

#include <array>
#include <memory>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QTextEdit;

namespace tev {

struct Station;
struct StationWindows;
class DigiModem;
class MmttyModem;
class MmvariModem;
class PtcModem;

class Tevdigi final : public QWidget {
    Q_OBJECT
public:
    explicit Tevdigi(StationWindows &ui, QWidget *parent = nullptr);
    ~Tevdigi() override;

    // Received text, a piece of any size: the recognisers see it a character
    // (a line end) at a time, as they would from a modem that sends one.
    void AddChar(const QString &text, bool block = false);
    void FTaste_Senden(const QString &macro, bool show);
    void FKey_Captions_Load(bool shifted);
    void DataFromLog_Process();
    void SP_RUN_Toggle();
    void AutoCQ_Toggle();
    void AutoCQ_Tick();
    void Keypad_Key_Send(const QString &macroKey, const QString &keypadKey);
    // word from Word_At_Position; exchangeWord its punctuation-keeping form.
    void Clicked_Word_Take(const QString &word, const QString &exchangeWord = {});
    void MasterCall_Index_Load();
    void MasterCall_Index_Build();
    // The setup window's Apply: the switches the terminal holds.
    void setHeldSettings(bool callTakeOver, bool masterCallCheck, bool autoReport, bool saveText);
    // The setup window's Apply: the buttons' font, their rows' height class and the F-keys shown.
    void applyButtonLook(const QFont &font, const QString &heightClass, bool showFKeys);
    // DIGIMODUL as the terminal opened with it (0 MMTTY, 1 MMVARI, 2 PTC, 3 fldigi).
    int modemKind() const { return m_modemKind; }
    // The setup window's Apply with the same modem: MMVARI takes the new PTT
    // port and sound settings, the PTC is initialised again.
    void modemSettingsChanged(const QString &pttPort);
    QString fKeyPreview(int n, bool shifted) const;
    void BandMap_Own_Spot(const QString &call);
    void transmitOn();
    void receive();
    void FensterPos_Timer();
    void AbbruchTimer_Timer();

    QTextEdit *rxWindow() const { return m_rx; }
    QTextEdit *txWindow() const { return m_tx; }
    QPushButton *fKey(int n) const { return m_fKeys[std::size_t(n - 1)]; }
    QPushButton *spRunButton() const { return m_spRun; }
    QPushButton *autoCqButton() const { return m_autoCq; }
    QPushButton *qtcTxButton() const { return m_qtcTx; }
    QPushButton *qtcRxButton() const { return m_qtcRx; }
    bool qtcReceiveMode() const { return m_qtcReceiveMode; }
    const QString &lastDetectedCall() const { return m_lastDetectedCall; }
    const digital::MasterCalls &masterCalls() const { return m_recognisers.master(); }
    DigiModem *modem() const { return m_modem; }
    const digital::AutoCq &autoCq() const { return m_autoCqClock; }
    bool transmitting() const { return m_transmitting; }
    bool runMode() const { return m_runMode; }
    const digital::ReceivedText &received() const { return m_received; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void addReceived(const QString &text, bool block);   // one character or line end
    void setInsertionStyle(digital::RxStyle style);
    QTextCharFormat styleFormat(digital::RxStyle style) const;
    const digital::DetectionContext &detectionContext();
    void showDetected(const digital::Detected &found);
    void qtcButtonsVisible();
    void fontAndColour(bool receive);
    void backColour(bool receive);
    QMenuBar *buildMenus();
    QHBoxLayout *buildFKeyRow();
    QHBoxLayout *buildActionButtons();
    void buildRxPopup();
    void setUpDetection();
    void openModem(QMenuBar *menuBar);
    void buildMmvariDisplayMenu();
    void writeDigi(QStringView key, const QString &value);
    void viewLook();
    void ExternesModem_PTT(bool on);
    void saveLine(const QString &line);
    void rxMousePress(QPoint point, Qt::MouseButton button);
    void stopTransmitting(bool stopsAutoCq);
    void autoCqOff();
    void fKeyPressed(int n, bool shifted, bool stopsAutoCq);
    QString fKeyMacro(const QString &key) const;
    digital::MacroValues macroValues() const;
    int autoCqSeconds() const;   // FKeys.ini AUTOCQTIME, read at every toggle
    void buildMmvariFrame();
    void dockMmtty();
    void mmttyVisible(bool visible);

    StationWindows &m_ui;
    Station &m_station;
    QTextEdit *m_rx, *m_tx;
    std::array<QPushButton *, 10> m_fKeys{};
    QPushButton *m_txButton, *m_rxButton, *m_save, *m_delete, *m_autoCq, *m_shift, *m_qtcTx, *m_qtcRx, *m_spRun;
    QMenu *m_rxPopup, *m_setupMenu = nullptr, *m_txMenu = nullptr;
    QWidget *m_frame;   // MMVARI's controls, or the place of MMTTY's docked window
    std::unique_ptr<DigiModem> m_ownModem;
    DigiModem *m_modem = nullptr;   // MMTTY's lives with the program, the others with the window
    PtcModem *m_ptc = nullptr;
    MmttyModem *m_mmtty = nullptr;
    MmvariModem *m_mmvari = nullptr;
    digital::AutoCq m_autoCqClock;
    int m_lastPlaceSum = 0;
    QPointer<QWidget> m_modemTerminal;
    digital::ReceivedText m_received;
    digital::Recognisers m_recognisers;
    digital::DetectionContext m_context;
    bool m_qtcReceiveMode = false;
    digital::RxStyle m_style = digital::RxStyle::Base;
    QTextCharFormat m_insertFormat;   // the received view's insertion style
    QTimer m_fensterPos, m_abbruch;
    bool m_transmitting = false, m_runMode = false, m_shiftDown = false, m_halfTick = false;
    bool m_saveText = false;
    bool m_scrollPending = false;
    bool m_ritClearPending = false;   // <RITCLEAR>: the transceiver's RIT is cleared after the transmission
    int m_openTicks = 0;
    int m_modemKind = 0;
    QString m_shownSection, m_clickedWord;
    QString m_lastDetectedCall;   // Last_Detected_Call: the INS key takes it over
};

// Command 30 opens the terminal, 50 reloads its F-key captions, 51 takes the host's requests.
void installDigitalTerminal(StationWindows &ui);

} // namespace tev
