#pragma once
// Tevdigi — Responsibilities: the RTTY/PSK operating position's window: the
// received view (RXWindow) showing its DigitalSession's text in the styles of
// the recognisers' finds; the transmit view (TXWindow) whose keys go out while
// transmitting; the ten function keys and their captions from FKeys.ini;
// Save, Delete, S+P/RUN, Auto CQ, the TX and RX buttons and the modem's
// shift; the keyboard of the host's conventions; a clicked word's take-over
// and the received text's menu; MMTTY's docked window over the top frame, or
// MMVARI's boxes and buttons there; the PTC-II's menu and terminal; the views'
// fonts and colours; the master call index; its place and SETUP/ON.
// Collaborations: its DigitalSession (modem, received text, recognisers,
// macros, Auto CQ, the host's requests); tevdigi.ini (SETUP, the views'
// fonts) and FKeys.ini; the transceiver link for PTT and RIT.
#include "sidecar/digital/session/digitalsession.h"

#include <QPointer>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTimer>
#include <QWidget>

#include <array>
#include <optional>

class QHBoxLayout;
class QMenu;
class QMenuBar;
class QPushButton;
class QTextEdit;

namespace tev {

struct Station;
struct StationWindows;

class Tevdigi final : public QWidget, private ReceivedView {
    Q_OBJECT
public:
    explicit Tevdigi(StationWindows &ui, QWidget *parent = nullptr);
    ~Tevdigi() override;

    DigitalSession &session() { return m_session; }
    const DigitalSession &session() const { return m_session; }
    void FKey_Captions_Load(bool shifted);
    void MasterCall_Index_Load();
    void MasterCall_Index_Build();
    // The setup window's Apply: the buttons' font, their rows' height class and the F-keys shown.
    void applyButtonLook(const QFont &font, const QString &heightClass, bool showFKeys);
    // The setup window's Apply with the same modem.
    void modemSettingsChanged(const QString &pttPort);
    void transmitOn();
    void AbbruchTimer_Timer();

    QTextEdit *rxWindow() const { return m_rx; }
    QTextEdit *txWindow() const { return m_tx; }
    QPushButton *fKey(int n) const { return m_fKeys[std::size_t(n - 1)]; }
    QPushButton *spRunButton() const { return m_spRun; }
    QPushButton *autoCqButton() const { return m_autoCq; }
    QPushButton *qtcTxButton() const { return m_qtcTx; }
    QPushButton *qtcRxButton() const { return m_qtcRx; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // ReceivedView: the received text in the view.
    void beginPiece() override;
    void endPiece() override;
    void rewriteTail(const digital::TailRewrite &r) override;
    void append(const QString &text, digital::RxStyle style) override;
    void showAll(const QString &text) override;

    QTextCharFormat styleFormat(digital::RxStyle style) const;
    const QTextCharFormat &insertFormat(digital::RxStyle style);
    void qtcButtonsVisible();
    void fontAndColour(bool receive);
    void backColour(bool receive);
    QMenuBar *buildMenus();
    QHBoxLayout *buildFKeyRow();
    QHBoxLayout *buildActionButtons();
    void buildRxPopup();
    void connectSession();
    void openModem(QMenuBar *menuBar);
    void viewLook();
    void rxMousePress(QPoint point, Qt::MouseButton button);
    void fKeyPressed(int n, bool shifted, bool stopsAutoCq);
    void showRunMode(bool run);
    void showAutoCq();
    void showMacro(const QString &text, bool show);
    void dockMmtty();
    void followPlace();

    StationWindows &m_ui;
    Station &m_station;
    DigitalSession m_session;
    QTextEdit *m_rx, *m_tx;
    std::array<QPushButton *, 10> m_fKeys{};
    QPushButton *m_txButton, *m_rxButton, *m_save, *m_delete, *m_autoCq, *m_shift, *m_qtcTx, *m_qtcRx, *m_spRun;
    QMenu *m_rxPopup, *m_setupMenu = nullptr, *m_txMenu = nullptr;
    QWidget *m_frame;   // MMVARI's controls, or the place of MMTTY's docked window
    int m_lastPlaceSum = 0;
    QPointer<QWidget> m_modemTerminal;
    // The piece being shown: one edit of the view, ended with the piece.
    std::optional<QTextCursor> m_pieceEdit;
    QTextCharFormat m_insertFormat;   // the received view's insertion style
    std::optional<digital::RxStyle> m_formatStyle;   // the style m_insertFormat is of; none after a look change
    QTimer m_abbruch;
    bool m_shiftDown = false;
    bool m_scrollPending = false;
    int m_openTicks = 0;
    QString m_shownSection, m_clickedWord;
};

// Command 30 opens the terminal, 50 reloads its F-key captions, 51 takes the host's requests.
void installDigitalTerminal(StationWindows &ui);

} // namespace tev
