/*
 * Builds the digital-mode terminal window: a received-text view, a row of ten F-key buttons, a row
 * of action buttons, a transmit view, and a hidden frame for a modem's own window or controls. A
 * DigitalSession owns the modem and the traffic. The session is handed this window as its view and
 * signals run mode, Auto CQ, macros, host boxes and radio actions. Clicks and keys become session
 * calls or TO_HOST_* profile writes. A 500 ms timer closes the window when the host watch ends,
 * reloads F-key captions when the section changes and gives the session its tick. Looks come from
 * tevdigi.ini and are written back as soon as they are changed.
 */
#include "sidecar/digital/ui/tevdigi.h"

#include "common/folders.h"
#include "common/keys/lastsetup.h"
#include "common/keys/temp.h"
#include "common/keys/tevdigi.h"
#include "common/messagebox.h"
#include "common/profile.h"
#include "common/ui/messagewindows.h"
#include "common/ui/textview.h"
#include "common/ui/windowplace.h"
#include "common/utilities.h"
#include "sidecar/core/stationwindows.h"
#include "sidecar/core/statusmessages.h"
#include "sidecar/digital/link/mmttymodem.h"
#include "sidecar/digital/link/mmvarimodem.h"
#include "sidecar/digital/link/ptcmodem.h"
#include "sidecar/digital/qtc.h"
#include "sidecar/digital/ui/modemcontrols.h"
#include "sidecar/digital/ui/terminalstyle.h"
#include "sidecar/digital/ui/tevdigisetup.h"

#include <QCloseEvent>
#include <QColorDialog>
#include <QFontDialog>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QToolTip>
#include <QVBoxLayout>

namespace tev {

namespace {

const QString &kIni = digital::kTevdigiIni;
// The F-key captions and their colour codes are read from this file, in the section named by the
// last-setup key.
const QString kFKeys = QStringLiteral("FKeys.ini");

using digital::windowsColour;

// MMTTY is started once in a process and kept (for the second radio's copy, its own).
MmttyModem *processMmtty(StationWindows &ui)
{
    // In SO2R mode the modem is kept under a separate object name, so each mode finds its own copy
    // in processObjects.
    const QString name = ui.station.SO2R_Mode ? QStringLiteral("MMTTY2") : QStringLiteral("MMTTY");
    // A modem already kept under this name is returned as it is, so reopening the window reuses
    // the running MMTTY instead of creating another.
    for (const auto &o : ui.processObjects)
        if (o->objectName() == name)
            return static_cast<MmttyModem *>(o.get());
    // processObjects takes ownership, so the modem outlives this window. The hooks below hold a
    // raw pointer that stays valid only while the list keeps the modem.
    auto modem = std::make_unique<MmttyModem>(ui.station.profile, ui.station.SO2R_Mode);
    modem->setObjectName(name);
    modem->closeAll = [&ui] { Close_All_Windows(ui.windows, ui.shutdownHooks, ui.Program_Ending); };
    ui.shutdownHooks.closeMmtty = [m = modem.get()] { m->close(); };
    ui.shutdownHooks.mmttyConnected = [m = modem.get()] { return m->found() && m->isOpen(); };
    ui.processObjects.push_back(std::move(modem));
    // The pointer is read back from the list because modem was moved from and is now empty.
    return static_cast<MmttyModem *>(ui.processObjects.back().get());
}

} // namespace

// The session gets a factory instead of a modem, so processMmtty runs only when the session asks
// for MMTTY. The views and the popup exist before the body runs, which the build steps below rely
// on.
Tevdigi::Tevdigi(StationWindows &ui, QWidget *parent)
    : QWidget(parent, Qt::Window), m_ui(ui), m_station(ui.station), m_session(ui.station, [&ui] { return processMmtty(ui); }),
      m_rx(plainTextView(this, "RXWindow")), m_tx(plainTextView(this, "TXWindow", false)), m_rxPopup(new QMenu(this))
{
    setObjectName(QStringLiteral("Tevdigi"));
    const Profile &p = m_station.profile;
    setWindowTitle(p.read(keys::temp::TITLESO2R) + QStringLiteral("Tevdigi V1.10"));
    // ON = "1" marks the terminal as open. Later ticks of the timer close the window if another
    // writer has set it back to "0", and closeEvent clears it.
    p.write(keys::tevdigi::ON, u"1");

    // The rows are built before the layout takes them. buildRxPopup and connectSession need m_rx,
    // m_tx and the buttons to exist already.
    QMenuBar *menuBar = buildMenus();
    QHBoxLayout *fRow = buildFKeyRow();
    QHBoxLayout *actions = buildActionButtons();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->setMenuBar(menuBar);
    // The frame stays hidden until a modem fills it: MMTTY's docked plug-in or MMVARI's controls.
    m_frame = new QWidget(this);
    m_frame->setObjectName(QStringLiteral("MMVARIFrame"));
    m_frame->hide();
    layout->addWidget(m_frame);
    // The stretch factors 6 and 3 give the receive view two thirds of the spare height.
    layout->addWidget(m_rx, 6);
    layout->addLayout(fRow);
    layout->addLayout(actions);
    layout->addWidget(m_tx, 3);
    buildRxPopup();
    connectSession();

    // Opening: S+P, the modem, the place, the captions.
    m_session.setRunMode(false);
    // The modem is opened before the shift, TX and RX buttons are shown or hidden, because which
    // modem the session has decides them.
    openModem(menuBar);
    if (!m_session.ptc())
        m_shift->hide();
    m_txButton->setVisible(!m_session.mmvari());
    m_rxButton->setVisible(!m_session.mmvari());
    const WindowPlaceKeys place(kIni, QStringLiteral("SETUP"), QStringLiteral("TEVDIGI"), true, QRect(0, 0, 9000, 6000));
    restoreWindowPlace(this, p, place);
    // A stored height under 1000 twips is too small to use. Example: at 15 twips per pixel, that
    // is under about 67 pixels. The window then takes half the screen's available height, or 400
    // pixels when it has no screen.
    if (height() * twipsPerPixel(this) < 1000)
        resize(width(), screen() ? screen()->availableGeometry().height() / 2 : 400);

    // The look: the buttons' font, the rows' height, the F-keys shown, the views' styles.
    applyButtonLook(digital::buttonFont(p), p.read(keys::tevdigi::BUTTOHEIGHT),
                    p.read(keys::tevdigi::SHOWFKEYS) != u"0");
    viewLook();
    // Captions start unshifted. Shift held later swaps them through keyPressEvent and
    // keyReleaseEvent.
    FKey_Captions_Load(false);
    qtcButtonsVisible();
    MasterCall_Index_Load();

    // The timer ticks every 500 ms. AbbruchTimer_Timer counts these ticks, so 20 ticks are 10
    // seconds.
    m_abbruch.setInterval(500);
    connect(&m_abbruch, &QTimer::timeout, this, &Tevdigi::AbbruchTimer_Timer);
    m_abbruch.start();
}

// What the session tells the window: the received text, S+P/RUN, Auto CQ,
// a macro's text, the host's box, the transceiver's PTT and RIT.
void Tevdigi::connectSession()
{
    m_session.setView(this);
    connect(&m_session, &DigitalSession::runModeChanged, this, &Tevdigi::showRunMode);
    connect(&m_session, &DigitalSession::autoCqChanged, this, &Tevdigi::showAutoCq);
    connect(&m_session, &DigitalSession::macroSent, this, &Tevdigi::showMacro);
    connect(&m_session, &DigitalSession::hostMessage, this, [this](const QString &box) { Dialog::showMessage(this, box); });
    connect(&m_session, &DigitalSession::polled, this, &Tevdigi::followPlace);
    // PTT and RIT requests go from the session to the station's tuner and not to the modem.
    connect(&m_session, &DigitalSession::radioPtt, this, [this] { m_ui.tuner().pttAsWritten(); });
    connect(&m_session, &DigitalSession::radioRitClear, this, [this] { m_ui.tuner().clearRit(); });
}

// The menus: the views' looks, the setups, the master call index.
QMenuBar *Tevdigi::buildMenus()
{
    auto *menuBar = new QMenuBar(this);
    QMenu *setup = menuBar->addMenu(QStringLiteral("Setup"));
    m_setupMenu = setup;
    QMenu *rxMenu = setup->addMenu(QStringLiteral("RX-Window"));
    rxMenu->addAction(QStringLiteral("Font / Color"), this, [this] { fontAndColour(true); });
    rxMenu->addAction(QStringLiteral("Back Color"), this, [this] { backColour(true); });
    rxMenu->addAction(QStringLiteral("Clear"), this, [this] {
        // The receive view is cleared through the session. The transmit view's Clear below empties
        // the widget directly.
        m_session.clearReceived();
    });
    m_txMenu = setup->addMenu(QStringLiteral("TX-Window"));
    m_txMenu->addAction(QStringLiteral("Font / Color"), this, [this] { fontAndColour(false); });
    m_txMenu->addAction(QStringLiteral("Back Color"), this, [this] { backColour(false); });
    m_txMenu->addAction(QStringLiteral("Clear"), m_tx, &QTextEdit::clear);
    setup->addAction(QStringLiteral("TevDigi Setup"), this, [this] { m_ui.windows.open(u"TevdigiSetup"); });
    // Program Setup and F-Keys Setup are not opened here. They are written as TO_HOST_COMMAND
    // values for the host.
    setup->addAction(QStringLiteral("Program Setup"), this, [this] { m_station.profile.write(keys::tevdigi::TO_HOST_COMMAND, QStringLiteral("PROGRAMSETUP")); });
    setup->addAction(QStringLiteral("F-Keys Setup"), this, [this] { m_station.profile.write(keys::tevdigi::TO_HOST_COMMAND, QStringLiteral("FKEYS")); });
    menuBar->addMenu(QStringLiteral("E&dit"))->addAction(QStringLiteral("Index MasterCall"), this, &Tevdigi::MasterCall_Index_Build);
    m_tx->setContextMenuPolicy(Qt::CustomContextMenu);
    // A right click in the transmit view opens the same TX-Window submenu as the Setup menu.
    connect(m_tx, &QWidget::customContextMenuRequested, this, [this](QPoint at) { m_txMenu->popup(m_tx->mapToGlobal(at)); });
    return menuBar;
}

// The F-key row: each button's tool tip is its macro as it would go out now.
QHBoxLayout *Tevdigi::buildFKeyRow()
{
    auto *fRow = new QHBoxLayout;
    fRow->setSpacing(0);
    for (int n = 1; n <= 10; ++n) {
        auto *b = new QPushButton(this);
        b->setObjectName(QStringLiteral("F%1").arg(n));
        // The buttons take no focus, so clicking one leaves the focus in the transmit view, where
        // key presses pass through eventFilter.
        b->setFocusPolicy(Qt::NoFocus);
        // The shift state at click time picks the shifted macro. A click always stops Auto CQ,
        // unlike Shift+Fn on the keyboard.
        connect(b, &QPushButton::clicked, this, [this, n] { fKeyPressed(n, m_shiftDown, true); });
        b->installEventFilter(this);   // its tool tip: the macro as it would go out now
        // m_fKeys[0] is F1 and m_fKeys[9] is F10. The rest of the file indexes the array with n -
        // 1.
        m_fKeys[std::size_t(n - 1)] = b;
        fRow->addWidget(b);
    }
    return fRow;
}

// TX, RX, Save, Delete, Auto CQ, the modem's shift, the QTC buttons and S+P.
QHBoxLayout *Tevdigi::buildActionButtons()
{
    auto button = [this](const char *name, const QString &caption, const QString &tip) {
        return terminalButton(this, name, caption, tip);
    };
    m_txButton = button("MMTTY_TX", QStringLiteral("TX"), {});
    m_rxButton = button("MMTTY_RX", QStringLiteral("RX"), {});
    m_save = button("Save", QStringLiteral("Save"), QStringLiteral("Save QSO"));
    m_delete = button("Delete", QStringLiteral("Delete"), QStringLiteral("Delete Call Entry"));
    m_autoCq = button("AutoCQ", QStringLiteral("Auto&CQ"), QStringLiteral("AutoCQ on/off"));
    m_shift = button("ModemShift", QStringLiteral("Shift Nor"), QStringLiteral("Switch Modem Shift Normal/Reverse"));
    m_qtcTx = button("QTCSenden", QStringLiteral("TX QTC"), {});
    m_qtcRx = button("QTCReceive", QStringLiteral("RX QTC"), {});
    m_spRun = button("SP_RUN", QStringLiteral("S+P"), QStringLiteral("Switch S&P/RUN Mode"));
    // TX QTC stays pressed while we send QTCs: a click on received text is then no QTC to take.
    m_qtcTx->setCheckable(true);
    // Only pressing the button down writes the request. Releasing it writes nothing, and the
    // checked state is then read by rxMousePress.
    connect(m_qtcTx, &QPushButton::toggled, this, [this](bool down) {
        if (down)
            m_station.profile.write(keys::tevdigi::TO_HOST_QTCTX, QStringLiteral("1"));
    });
    connect(m_qtcRx, &QPushButton::clicked, this, [this] { m_station.profile.write(keys::tevdigi::TO_HOST_QTCRX, QStringLiteral("1")); });
    connect(m_txButton, &QPushButton::clicked, this, &Tevdigi::transmitOn);
    connect(m_rxButton, &QPushButton::clicked, this, [this] { m_session.stopTransmitting(true); });
    connect(m_autoCq, &QPushButton::clicked, &m_session, &DigitalSession::AutoCQ_Toggle);
    connect(m_save, &QPushButton::clicked, this, [this] { m_station.profile.write(keys::tevdigi::TO_HOST_SAVE, QStringLiteral("1")); });
    connect(m_delete, &QPushButton::clicked, this, [this] { m_station.profile.write(keys::tevdigi::TO_HOST_WIPE, QStringLiteral("1")); });
    connect(m_spRun, &QPushButton::clicked, &m_session, &DigitalSession::SP_RUN_Toggle);
    // The shift only exists for the PTC. The caption follows the state that toggleShift reports.
    connect(m_shift, &QPushButton::clicked, this, [this] {
        if (PtcModem *ptc = m_session.ptc())
            m_shift->setText(ptc->toggleShift() ? QStringLiteral("Shift Rev") : QStringLiteral("Shift Nor"));
    });
    auto *actions = new QHBoxLayout;
    actions->setSpacing(0);
    for (QPushButton *b : {m_txButton, m_rxButton, m_save, m_delete, m_autoCq, m_shift, m_qtcTx, m_qtcRx, m_spRun})
        actions->addWidget(b);
    // The stretch keeps the buttons packed to the left.
    actions->addStretch();
    return actions;
}

// The received text's menu: a clicked word to the host's fields or the band map.
void Tevdigi::buildRxPopup()
{
    // Each action keeps a copy of its caption and compares it when triggered. "Make BandMap Entry"
    // falls through to the final else.
    for (const char *item : {"Move to Callsign field", "Move to Name field", "Move to RX-RST field", "Make BandMap Entry"}) {
        const QString name = QLatin1String(item);
        m_rxPopup->addAction(name, this, [this, name] {
            if (name == u"Move to Callsign field")
                m_station.profile.write(keys::tevdigi::TO_HOST_RXCALL, m_clickedWord);
            else if (name == u"Move to Name field")
                m_station.profile.write(keys::tevdigi::TO_HOST_RXNAME, m_clickedWord);
            else if (name == u"Move to RX-RST field")
                m_station.profile.write(keys::tevdigi::TO_HOST_REPORT599, m_clickedWord);
            else
                m_session.BandMap_Own_Spot(m_clickedWord);
        });
    }
    // The clicked word is built into a macro text and sent the way an F-key text is.
    m_rxPopup->addAction(QStringLiteral("Send Worked b4 Text"), this, [this] {
        m_session.FTaste_Senden(QStringLiteral("<CR>") + m_clickedWord + QStringLiteral(" worked B4 on <BD>m "), true);
    });
    // Mouse presses on a text edit arrive at its viewport, so the filter goes on the viewport. Key
    // presses arrive at m_tx itself.
    m_rx->viewport()->installEventFilter(this);
    m_tx->installEventFilter(this);
}

// The modem opened, with what it shows here: MMTTY's docked window, MMVARI's
// controls, the PTC's menu.
void Tevdigi::openModem(QMenuBar *menuBar)
{
    if (MmttyModem *mmtty = m_session.mmtty()) {
        // The connection is made before openModem, so a found signal raised while opening already
        // docks the window.
        connect(mmtty, &MmttyModem::mmttyFound, this, &Tevdigi::dockMmtty);
        // The hook captures this window. closeEvent resets it so the station never calls into a
        // closed terminal.
        m_ui.mmttyVisible = [this](bool visible) { m_session.mmttyVisible(visible); };
        m_session.openModem();
        // The frame is shown only when MMTTY runs as a plug-in to be docked into it.
        m_frame->setVisible(mmtty->plugIn());
    } else if (MmvariModem *mmvari = m_session.mmvari()) {
        buildMmvariControls(
            m_frame, *mmvari, [this] { transmitOn(); }, [this] { m_session.stopTransmitting(true); });
        addMmvariDisplayMenu(m_setupMenu, *mmvari, m_station.profile);
        // MMVARI's controls are built first but shown only if the modem opens.
        if (m_session.openModem())
            m_frame->show();
    } else if (PtcModem *ptc = m_session.ptc()) {
        // A status line stays up while the PTC opens, because that call runs before returning.
        statusShow(m_ui, QStringLiteral("Modem SCS-PTC Initialisation"));
        m_session.openModem();
        statusHide(m_ui);
        QMenu *modemMenu = menuBar->addMenu(QStringLiteral("Modem"));
        QMenu *scs = modemMenu->addMenu(QStringLiteral("SCS PTC"));
        scs->addAction(QStringLiteral("RTTY"), this, [this, ptc] {
            ptc->rtty();
            m_shift->show();
        });
        scs->addAction(QStringLiteral("BPSK"), this, [this, ptc] {
            ptc->bpsk();
            m_shift->hide();
        });
        scs->addAction(QStringLiteral("Terminal Mode"), this, [this, ptc] {
            // Terminal mode needs the PTC's port open. The terminal window is made once and reused
            // on later clicks.
            if (!ptc->isOpen())
                return;
            if (!m_modemTerminal)
                m_modemTerminal = new ModemTerminal(*ptc);
            m_modemTerminal->show();
        });
    } else {
        m_session.openModem();
    }
}

Tevdigi::~Tevdigi()
{
    // Closes the modem terminal if one was made. Nothing else here closes it.
    if (m_modemTerminal)
        m_modemTerminal->close();
}

// Builds the character format for one style of received text. Base reads the RXWINDOWFONT keys.
// Every other style reads COLOR keys named stem-dash-style; example: Dupe's size is
// "FONTSIZE-ColorDupe".
QTextCharFormat Tevdigi::styleFormat(digital::RxStyle style) const
{
    const Profile &p = m_station.profile;
    QTextCharFormat f;
    auto flags = [&f](bool bold, bool italic, bool strike, bool underline) {
        f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(italic);
        f.setFontStrikeOut(strike);
        f.setFontUnderline(underline);
    };
    if (style == digital::RxStyle::Base) {
        auto key = [&](const char16_t *name, const char16_t *fallback) { return p.readFile(kIni, u"RXWINDOWFONT", name, fallback); };
        f.setFontFamilies({key(u"FONTNAME", u"Courier New Tev")});
        // A zero, negative or non-numeric size leaves the point size unset, so the view's own font
        // applies.
        if (const int size = key(u"FONTSIZE", u"14").toInt(); size > 0)
            f.setFontPointSize(size);
        flags(key(u"BOLD", u"1") == u"1", key(u"ITALIC", u"0") == u"1", key(u"STRIKE", u"0") == u"1",
              key(u"UNDERLINE", u"0") == u"1");
        f.setForeground(windowsColour(key(u"COLOR", u"0").toInt()));
        return f;
    }
    // Any style not named here, Normal included, uses the ColorNormal keys.
    const QString name = style == digital::RxStyle::SendText ? QStringLiteral("ColorSendText")
        : style == digital::RxStyle::Multi                  ? QStringLiteral("ColorMulti")
        : style == digital::RxStyle::Dupe                   ? QStringLiteral("ColorDupe")
        : style == digital::RxStyle::Worked                 ? QStringLiteral("ColorWorked")
                                                            : QStringLiteral("ColorNormal");
    auto key = [&](const char *stem, const QString &fallback) {
        return p.readFile(kIni, u"COLOR", QLatin1String(stem) + u'-' + name, fallback);
    };
    // An empty stored name leaves the family unset instead of asking for an empty font family.
    if (const QString font = key("FONTNAME", QStringLiteral("Courier New Tev")); !font.isEmpty())
        f.setFontFamilies({font});
    int size = key("FONTSIZE", QStringLiteral("14")).toInt();
    if (size == 0)   // read again with the view's current size
        size = key("FONTSIZE", QString::number(m_insertFormat.fontPointSize())).toInt();
    if (size > 0)
        f.setFontPointSize(size);
    f.setForeground(windowsColour(key("FORECOLOR", QStringLiteral("32768")).toInt()));
    // These flags are parsed as numbers, so "01" counts as on. Base compares the exact text "1".
    flags(key("BOLD", QStringLiteral("1")).toInt() == 1, key("ITALIC", QStringLiteral("0")).toInt() == 1,
          key("STRIKE", QStringLiteral("0")).toInt() == 1, key("UNDERLINE", QStringLiteral("0")).toInt() == 1);
    return f;
}

// Caches the format of the last style used, so a run of appends in one style reads the ini file
// only once. fontAndColour resets m_formatStyle so that the next append reads the file again.
const QTextCharFormat &Tevdigi::insertFormat(digital::RxStyle style)
{
    if (m_formatStyle != style) {
        m_insertFormat = styleFormat(style);
        m_formatStyle = style;
    }
    return m_insertFormat;
}

// Groups the following appends into one edit block on the receive document until endPiece.
void Tevdigi::beginPiece()
{
    m_pieceEdit.emplace(m_rx->document());
    m_pieceEdit->beginEditBlock();
}

void Tevdigi::endPiece()
{
    // endPiece is harmless without beginPiece: it ends a block only if one is open.
    if (m_pieceEdit)
        m_pieceEdit->endEditBlock();
    m_pieceEdit.reset();
}

// Replaces the end of the received view. It removes as many characters as the replaced text has
// without CRs, then inserts each span in its own style. Example: "AB\r\nC" removes 4 characters.
void Tevdigi::rewriteTail(const digital::TailRewrite &r)
{
    // The view has one character where the text has CR LF.
    QTextCursor c(m_rx->document());
    c.movePosition(QTextCursor::End);
    c.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor, int(r.replaced.size() - r.replaced.count(u'\r')));
    c.removeSelectedText();
    for (const digital::Span &span : r.spans)
        c.insertText(QString(span.text).remove(u'\r'), styleFormat(span.style));
}

void Tevdigi::append(const QString &text, digital::RxStyle style)
{
    // While a piece is open its cursor is used, so the insertion falls inside that piece's edit
    // block.
    QTextCursor c = m_pieceEdit ? *m_pieceEdit : QTextCursor(m_rx->document());
    c.movePosition(QTextCursor::End);
    c.insertText(QString(text).remove(u'\r'), insertFormat(style));   // received text is plain text
    // The view follows the end once a pass, not once a character.
    if (!m_scrollPending) {
        m_scrollPending = true;
        QTimer::singleShot(0, this, [this] {
            m_scrollPending = false;
            m_rx->moveCursor(QTextCursor::End);
        });
    }
}

void Tevdigi::showAll(const QString &text)
{
    // Any open piece is ended first because the whole text is about to be replaced.
    endPiece();
    m_rx->setPlainText(QString(text).remove(u'\r'));
}

void Tevdigi::MasterCall_Index_Load()
{
    statusShow(m_ui, QStringLiteral("Load MasterRTTY.str"));
    // The index file is looked for in the program folder. A failed load shows a box but leaves the
    // terminal running.
    const bool loaded = m_session.masterCalls().load(resolvePath(m_station.folders.ProgramPath + QStringLiteral("MasterRTTY.str")));
    statusHide(m_ui);
    if (!loaded)
        Message_Box(QStringLiteral("Load file MasterRTTY.str failed"), QStringLiteral("Load MasterRTTY.str"));
}

// Reads MasterRTTY.dat into a list of calls, writes that list as MasterRTTY.str, then loads the
// new index through MasterCall_Index_Load.
void Tevdigi::MasterCall_Index_Build()
{
    const QString folder = m_station.folders.ProgramPath;
    statusShow(m_ui, QStringLiteral("Index MasterRTTY.str"));
    // The list is long: the status shows a line now and then, the terminal keeps receiving.
    QElapsedTimer shown;
    shown.start();
    const std::optional<QString> calls =
        digital::MasterCalls::readList(resolvePath(folder + QStringLiteral("MasterRTTY.dat")), [&](int n, const QString &line) {
            // The status is refreshed at most every 100 ms. processEvents lets other events, the
            // timer included, run during the read.
            if (shown.elapsed() < 100)
                return;
            shown.restart();
            statusShow(m_ui, QStringLiteral("Index MasterRTTY.str\n%1   %2").arg(n).arg(line));
            QCoreApplication::processEvents();
        });
    if (!calls) {
        statusHide(m_ui);
        Message_Box(QStringLiteral("Load file MasterRTTY.dat failed"), QStringLiteral("Index MasterRTTY.dat"));
        return;
    }
    // The count is the number of spaces less one. Example: " A B " has three spaces and gives 2.
    const int count = int(calls->count(u' ')) - 1;
    statusShow(m_ui, QStringLiteral("Write Index MasterRTTY.str\n%1  Callsign").arg(count));
    Wait_Ms(2000);
    const bool written = digital::MasterCalls::writeIndex(resolvePath(folder + QStringLiteral("MasterRTTY.str")), *calls);
    Wait_Ms(2000);
    statusHide(m_ui);
    if (!written)
        Message_Box(QStringLiteral("Write file MasterRTTY.str failed"), QStringLiteral("Index MasterRTTY.dat"));
    // The index is reloaded even after a failed write, so the old file is loaded again and its
    // failure is reported too.
    MasterCall_Index_Load();
}

void Tevdigi::applyButtonLook(const QFont &font, const QString &heightClass, bool showFKeys)
{
    // Class "0" gives 24 px, "1" gives 30 and "2" gives 38. Any other value gives 0, which leaves
    // the button heights as they are.
    const int rowHeight = heightClass == u"1" ? 30 : heightClass == u"2" ? 38 : heightClass == u"0" ? 24 : 0;
    for (QPushButton *b : findChildren<QPushButton *>()) {
        // findChildren also finds buttons inside the frame. Those whose parent is m_frame keep
        // MMVARI's look while MMVARI is the modem.
        if (b->parent() == m_frame && m_session.mmvari())
            continue;   // MMVARI's own buttons keep their look
        b->setFont(font);
        if (rowHeight > 0)
            b->setFixedHeight(rowHeight);
    }
    for (QPushButton *b : m_fKeys)
        b->setVisible(showFKeys);
}

// The transmit view's font and both views' colours.
void Tevdigi::viewLook()
{
    const Profile &p = m_station.profile;
    // Only the transmit view's font is set here. Received text gets its font through the formats
    // from styleFormat.
    QFont txFont(p.read(keys::tevdigi::TXFONT_NAME));
    txFont.setPointSize(std::max(1, p.read(keys::tevdigi::TXFONT_SIZE).toInt()));
    txFont.setBold(p.read(keys::tevdigi::TXFONT_BOLD) == u"1");
    txFont.setItalic(p.read(keys::tevdigi::TXFONT_ITALIC) == u"1");
    txFont.setStrikeOut(p.read(keys::tevdigi::TXFONT_STRIKE) == u"1");
    txFont.setUnderline(p.read(keys::tevdigi::TXFONT_UNDERLINE) == u"1");
    m_tx->setFont(txFont);
    // Each view's base and text colours come from its own section, as Windows colour numbers.
    for (const auto &[view, section] : {std::pair{m_rx, u"RXWINDOWFONT"}, std::pair{m_tx, u"TXWINDOWFONT"}}) {
        QPalette pal = view->palette();
        pal.setColor(QPalette::Base, windowsColour(p.readFile(kIni, QString::fromUtf16(section), u"BACKCOLOR", u"16777215").toInt()));
        pal.setColor(QPalette::Text, windowsColour(p.readFile(kIni, QString::fromUtf16(section), u"COLOR", u"0").toInt()));
        view->setPalette(pal);
    }
}

// "Font / Color": the font dialog, then the colour of the text; written at once.
void Tevdigi::fontAndColour(bool receive)
{
    const Profile &p = m_station.profile;
    const QString section = receive ? QStringLiteral("RXWINDOWFONT") : QStringLiteral("TXWINDOWFONT");
    // Receive starts the dialog from the Base style's stored font. Transmit starts from the view's
    // current font.
    const QTextCharFormat now = receive ? styleFormat(digital::RxStyle::Base) : QTextCharFormat();
    QFont initial = receive ? now.font() : m_tx->font();
    // MMTTY's window is hidden while the modal dialogs are up and shown again whatever the
    // outcome.
    m_session.mmttyVisible(false);
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, initial, this, QStringLiteral("Font"));
    QColor colour;
    // The colour is asked for only after the font is accepted. A cancelled colour stays invalid,
    // so writeFontKeys writes the font without the colour key.
    if (ok)
        colour = QColorDialog::getColor(windowsColour(p.readFile(kIni, section, u"COLOR", u"0").toInt()), this);
    m_session.mmttyVisible(true);
    if (!ok)
        return;   // cancelled: nothing changes
    digital::writeFontKeys(p, section, QString(), QStringLiteral("COLOR"), font, colour);
    // Clearing the cached style makes the next append rebuild its format from the new keys.
    if (receive)
        m_formatStyle.reset();
    viewLook();
}

void Tevdigi::backColour(bool receive)
{
    const Profile &p = m_station.profile;
    const QString section = receive ? QStringLiteral("RXWINDOWFONT") : QStringLiteral("TXWINDOWFONT");
    m_session.mmttyVisible(false);
    const QColor colour = QColorDialog::getColor(windowsColour(p.readFile(kIni, section, u"BACKCOLOR", u"16777215").toInt()), this);
    m_session.mmttyVisible(true);
    // A cancelled dialog returns an invalid colour, and nothing is written.
    if (!colour.isValid())
        return;
    p.writeFile(kIni, section, u"BACKCOLOR", QString::number(digital::windowsColourNumber(colour)));
    viewLook();
}

void Tevdigi::qtcButtonsVisible()
{
    // QTC buttons show only in contest mode 119 and without SO2R. The timer calls this each tick,
    // so a change on the host shows within half a second.
    const bool shown = m_station.host.contestMode == 119 && !m_station.SO2R_Mode;
    m_qtcTx->setVisible(shown);
    m_qtcRx->setVisible(shown);
}

void Tevdigi::modemSettingsChanged(const QString &pttPort)
{
    // The status line is shown only for a PTC without MMVARI.
    const bool initialises = m_session.ptc() && !m_session.mmvari();
    if (initialises)
        statusShow(m_ui, QStringLiteral("Modem SCS-PTC Initialisation"));
    m_session.modemSettingsChanged(pttPort);
    if (initialises)
        statusHide(m_ui);
}

void Tevdigi::FKey_Captions_Load(bool shifted)
{
    const Profile &p = m_station.profile;
    const QString section = p.read(keys::lastsetup::FKSECTION);
    for (int n = 1; n <= 10; ++n) {
        // Example: shifted F3 reads caption "SF3K" and colour code "SF3C". Unshifted F3 reads
        // "F3K" and "F3C".
        const QString key = QStringLiteral("%1F%2").arg(shifted ? u"S" : u"").arg(n);
        QPushButton *b = m_fKeys[std::size_t(n - 1)];
        b->setText(p.readFile(kFKeys, section, key + u'K', u""));
        const QString code = p.readFile(kFKeys, section, key + u'C', u"0");
        // Code "0" clears the style sheet. Codes "1" and "2" pick a background. Any other code
        // keeps the previous style sheet.
        if (code == u"0")
            b->setStyleSheet({});
        else if (code == u"1")
            b->setStyleSheet(QStringLiteral("background: %1;").arg(windowsColour(8421631).name()));
        else if (code == u"2")
            b->setStyleSheet(QStringLiteral("background: %1;").arg(windowsColour(16761024).name()));
    }
    // The section shown is remembered so the timer reloads the captions when another section is
    // chosen.
    m_shownSection = section;
}

void Tevdigi::transmitOn()
{
    m_session.transmitOn();
    // Focus returns to the transmit view so typed keys keep reaching eventFilter.
    m_tx->setFocus();
}

void Tevdigi::fKeyPressed(int n, bool shifted, bool stopsAutoCq)
{
    m_session.fKeyPressed(n, shifted, stopsAutoCq);
    m_tx->setFocus();
}

void Tevdigi::showRunMode(bool run)
{
    m_spRun->setText(run ? QStringLiteral("Run") : QStringLiteral("S+P"));
    m_spRun->setStyleSheet(QStringLiteral("background: %1;").arg(run ? windowsColour(12648447).name() : QColor(255, 220, 255).name()));
}

void Tevdigi::showAutoCq()
{
    const digital::AutoCq &clock = m_session.autoCq();
    m_autoCq->setText(clock.caption());
    m_autoCq->setStyleSheet(clock.on() ? QStringLiteral("background: %1;").arg(windowsColour(12648447).name()) : QString());
}

// A macro's text typed into the transmit view, which keeps its last part.
void Tevdigi::showMacro(const QString &text, bool show)
{
    // Past 2000 characters only the last 500 are kept. This trim runs even when show is false.
    if (m_tx->toPlainText().size() > 2000)
        m_tx->setPlainText(m_tx->toPlainText().right(500));
    if (show) {
        m_tx->moveCursor(QTextCursor::End);
        m_tx->insertPlainText(QString(text).remove(u'\r'));
        m_tx->setFocus();
    }
}

// The docked window follows ours.
void Tevdigi::followPlace()
{
    // The sum x + y is compared as a cheap test for movement. A move that keeps the sum equal,
    // such as 10 right and 10 up, is not followed.
    if (m_session.mmtty() && pos().x() + pos().y() != m_lastPlaceSum) {
        m_lastPlaceSum = pos().x() + pos().y();
        dockMmtty();
    }
}

void Tevdigi::dockMmtty()
{
    MmttyModem *mmtty = m_session.mmtty();
    // Only a found MMTTY running as a plug-in is docked.
    if (!mmtty || !mmtty->plugIn() || !mmtty->found())
        return;
    // While this window is minimised, MMTTY's window is hidden instead of moved.
    if (isMinimized()) {
        m_session.mmttyVisible(false);
        return;
    }
    // The frame takes height / 3.5. Example: a 700 px window gives a 200 px frame.
    m_frame->setFixedHeight(int(height() / 3.5));
    const QPoint at = m_frame->mapToGlobal(QPoint(0, 0));
    // The docked window sits 5 px in from the frame's left edge and is 5 px narrower to match.
    mmtty->dock(at.x() + 5, at.y(), m_frame->width() - 5, m_frame->height());
}

void Tevdigi::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    dockMmtty();
}

void Tevdigi::AbbruchTimer_Timer()
{
    // The tick count stops at 30. The close test below needs more than 20 ticks, so nothing closes
    // the window in its first 10 seconds.
    if (m_openTicks < 30)
        ++m_openTicks;
    // Closes when the host is watched and either the link has stopped or ON has been set to "0"
    // elsewhere. ON is written as "0" first so readers of the key see the terminal as closed.
    if (m_openTicks > 20 && m_ui.Host_Watch
        && (!m_ui.Link_Running || m_station.profile.read(keys::tevdigi::ON) == u"0")) {
        m_station.profile.write(keys::tevdigi::ON, u"0");
        close();
        return;
    }
    // A new F-key section is loaded unshifted, even while Shift is held.
    if (m_station.profile.read(keys::lastsetup::FKSECTION) != m_shownSection)
        FKey_Captions_Load(false);
    m_session.halfSecond();
    qtcButtonsVisible();
}

// Texts of 25 characters or fewer ignore clicks. Positions come from the plain text, where each CR
// LF is one character.
void Tevdigi::rxMousePress(QPoint point, Qt::MouseButton button)
{
    const QString text = m_rx->toPlainText();
    if (text.size() <= 25)
        return;
    const int c = m_rx->cursorForPosition(point).position();
    // In QTC receive mode, with contest mode 119 and TX QTC not pressed, a left click passes the
    // text from 16 characters before the click to the end. Clicks at position 16 or earlier do
    // nothing.
    if (button == Qt::LeftButton && m_session.qtcReceiveMode() && m_station.host.contestMode == 119 && !m_qtcTx->isChecked()) {
        if (c > 16)
            m_session.qtcClicked(QStringView(text).sliced(c - 16));
        return;
    }
    if (c <= 10)
        return;
    // The word is looked for in the text from 10 characters before the click to the end. Example:
    // a click at 40 gives a piece that starts at 30.
    const QStringView piece = QStringView(text).sliced(c - 10);
    const QString word = digital::Word_At_Position(piece);
    if (button == Qt::LeftButton && !word.isEmpty())
        m_session.Clicked_Word_Take(word, digital::wordWithPunctuation(piece));
    if (button == Qt::RightButton) {
        m_clickedWord = word;
        // Without a word, every popup item is disabled, Worked b4 included, but the menu still
        // opens.
        for (QAction *a : m_rxPopup->actions())
            a->setEnabled(!word.isEmpty());
        m_rxPopup->popup(m_rx->viewport()->mapToGlobal(point));
    }
}

bool Tevdigi::eventFilter(QObject *watched, QEvent *event)
{
    // The tool tip is built when it is asked for, using the Shift state at that moment. Returning
    // true stops Qt's own tool tip.
    if (event->type() == QEvent::ToolTip)
        for (int n = 1; n <= 10; ++n)
            if (watched == m_fKeys[std::size_t(n - 1)]) {
                const QString tip = m_session.fKeyPreview(n, QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier);
                if (tip.isEmpty())
                    QToolTip::hideText();
                else
                    QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), tip, m_fKeys[std::size_t(n - 1)]);
                return true;
            }
    if (watched == m_rx->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto *e = static_cast<QMouseEvent *>(event);
        rxMousePress(e->position().toPoint(), e->button());
        // A right press is consumed so the view neither moves its cursor nor selects text. A left
        // press goes on to the view.
        return e->button() == Qt::RightButton;
    }
    if (watched == m_tx && event->type() == QEvent::KeyPress) {
        auto *e = static_cast<QKeyEvent *>(event);
        // The terminal's keys first; a printable key goes out while transmitting.
        keyPressEvent(e);
        if (e->isAccepted())
            return true;
        // A printable key is sent in upper case. Returning false still lets m_tx show the
        // character as typed.
        if (!e->text().isEmpty() && e->text()[0].isPrint()) {
            m_tx->moveCursor(QTextCursor::End);
            m_session.sendTyped(e->text()[0].toUpper());
        } else if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            m_tx->moveCursor(QTextCursor::End);
            m_session.sendTyped(u'\r');
        }
        return false;
    }
    return QWidget::eventFilter(watched, event);
}

void Tevdigi::keyPressEvent(QKeyEvent *e)
{
    // Only Shift, Ctrl and Alt take part in the comparisons below. Keypad and other modifiers are
    // masked off here.
    const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const int key = e->key();
    // The event is accepted first and ignored at the end only if nothing matched. eventFilter
    // relies on this.
    e->accept();
    // The first Shift press swaps in the shifted captions. Repeats are skipped by the flag.
    if (key == Qt::Key_Shift && !m_shiftDown) {
        m_shiftDown = true;
        FKey_Captions_Load(true);
        return;
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F10) {
        const int n = key - Qt::Key_F1 + 1;
        // Shift+Fn sends the shifted macro and keeps Auto CQ running. Fn without a modifier stops
        // it.
        if (mods == Qt::NoModifier || mods == Qt::ShiftModifier) {
            fKeyPressed(n, mods == Qt::ShiftModifier, mods == Qt::NoModifier);   // Shift+Fn leaves Auto CQ running
        } else if (mods == Qt::ControlModifier && n == 3) {
            m_session.SP_RUN_Toggle();
        } else if (mods == Qt::AltModifier && n <= 3) {
            const char *commands[] = {"BANDUP", "BANDDN", "SENDDXSPOT"};
            m_station.profile.write(keys::tevdigi::TO_HOST_COMMAND, QString::fromLatin1(commands[n - 1]));
        }
        return;
    }
    if (e->modifiers() & Qt::KeypadModifier) {
        // Keypad key and its number block key (INS, PLUS, MINUS, DEL).
        struct Keypad {
            int key;
            std::size_t numberBlock;
        };
        // Keypad 0 and Insert share setting 0. Period, comma and Delete share setting 3.
        const Keypad keypad[] = {{Qt::Key_0, 0},      {Qt::Key_Insert, 0}, {Qt::Key_Plus, 1},  {Qt::Key_Minus, 2},
                                 {Qt::Key_Period, 3}, {Qt::Key_Comma, 3},  {Qt::Key_Delete, 3}};
        for (const Keypad &k : keypad) {
            if (k.key != key)
                continue;
            const TextKey &setting = keys::tevdigi::NUMBLOCKKEYS[k.numberBlock];
            // The stored text of the setting is sent together with the setting's key name.
            m_session.Keypad_Key_Send(m_station.profile.read(setting), QString::fromUtf16(setting.name));
            return;
        }
    }
    if (mods == Qt::NoModifier) {
        switch (key) {
        case Qt::Key_F11: m_station.profile.write(keys::tevdigi::TO_HOST_WIPE, QStringLiteral("1")); return;
        case Qt::Key_F12: m_station.profile.write(keys::tevdigi::TO_HOST_COMMAND, QStringLiteral("CALLCHECK")); return;
        case Qt::Key_Escape:
        // Escape and PageDown both stop transmitting, with false where the RX button passes true.
        case Qt::Key_PageDown: m_session.stopTransmitting(false); return;
        case Qt::Key_PageUp: transmitOn(); return;
        default: break;
        }
    }
    if (mods == Qt::ControlModifier && key == Qt::Key_J) {
        m_station.profile.write(keys::tevdigi::TO_HOST_COMMAND, QStringLiteral("MAKEBANDMAPENTRY"));
        return;
    }
    if (mods == Qt::ControlModifier && key == Qt::Key_F) {
        m_station.profile.write(keys::tevdigi::TO_HOST_COMMAND, QStringLiteral("FKEYS"));
        return;
    }
    if (mods == Qt::AltModifier) {
        const std::pair<int, const char *> commands[] = {{Qt::Key_E, "LOGEDIT"},        {Qt::Key_F, "BANDMAP"},
                                                         {Qt::Key_M, "MULTIWINDOWS"},   {Qt::Key_P, "CALLBOOKCDDATA"},
                                                         {Qt::Key_R, "CLUSTER"},        {Qt::Key_T, "AVAILABLEMULTI"},
                                                         {Qt::Key_X, "SO2RFOCUS"}};
        for (const auto &[k, command] : commands) {
            if (k == key) {
                m_station.profile.write(keys::tevdigi::TO_HOST_COMMAND, QString::fromLatin1(command));
                return;
            }
        }
        if (key == Qt::Key_W) {
            m_station.profile.write(keys::tevdigi::TO_HOST_WIPE, QStringLiteral("1"));
            return;
        }
        if (key == Qt::Key_C) {
            m_session.AutoCQ_Toggle();
            return;
        }
    }
    e->ignore();
}

void Tevdigi::keyReleaseEvent(QKeyEvent *e)
{
    // Captions go back to unshifted once a release arrives with Shift no longer held.
    if (m_shiftDown && !(e->modifiers() & Qt::ShiftModifier)) {
        m_shiftDown = false;
        FKey_Captions_Load(false);
    }
    QWidget::keyReleaseEvent(e);
}

void Tevdigi::closeEvent(QCloseEvent *event)
{
    // The timer is stopped first so a tick cannot act on a window that is closing.
    m_abbruch.stop();
    const WindowPlaceKeys place(kIni, QStringLiteral("SETUP"), QStringLiteral("TEVDIGI"), true, {});
    saveWindowPlace(this, m_station.profile, place);
    m_session.close();
    if (m_session.mmtty())
        m_ui.mmttyVisible = nullptr;
    if (m_modemTerminal)
        m_modemTerminal->close();
    // ON returns to "0" so the host sees the terminal as closed.
    m_station.profile.write(keys::tevdigi::ON, u"0");
    event->accept();
}

void installDigitalTerminal(StationWindows &ui)
{
    // The window registry creates both windows on demand from these factories.
    ui.windows.registerWindow(QStringLiteral("Tevdigi"), [&ui] { return new Tevdigi(ui); });
    ui.windows.registerWindow(QStringLiteral("TevdigiSetup"), [&ui] { return new TevdigiSetup(ui); });
    // Command actions 50 and 51 reach the terminal only if it is open. With no open window they do
    // nothing.
    ui.commandActions[50] = [&ui] {
        if (auto *t = qobject_cast<Tevdigi *>(ui.windows.window(u"Tevdigi")))
            t->FKey_Captions_Load(false);
    };
    ui.commandActions[51] = [&ui] {
        if (auto *t = qobject_cast<Tevdigi *>(ui.windows.window(u"Tevdigi")))
            t->session().DataFromLog_Process();
    };
}

} // namespace tev
