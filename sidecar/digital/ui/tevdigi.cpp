#include "sidecar/digital/ui/tevdigi.h"

#include "common/errors.h"
#include "common/folders.h"
#include "common/keys/lastsetup.h"
#include "common/keys/setup.h"
#include "common/keys/temp.h"
#include "common/keys/tevdigi.h"
#include "common/keys/trx.h"
#include "common/language.h"
#include "common/logfile.h"
#include "common/messagebox.h"
#include "common/platform/host.h"
#include "common/profile.h"
#include "common/ui/messagewindows.h"
#include "common/ui/textview.h"
#include "common/ui/windowplace.h"
#include "common/utilities.h"
#include "sidecar/core/stationwindows.h"
#include "sidecar/core/statusmessages.h"
#include "sidecar/digital/detection.h"
#include "sidecar/digital/link/fldigimodem.h"
#include "sidecar/digital/link/mmttymodem.h"
#include "sidecar/digital/link/mmvarimodem.h"
#include "sidecar/digital/link/ptcmodem.h"
#include "sidecar/digital/macros.h"
#include "sidecar/digital/mmtty.h"
#include "sidecar/digital/qtc.h"
#include "sidecar/digital/ui/terminalstyle.h"
#include "sidecar/digital/ui/tevdigisetup.h"
#include "sidecar/spots/spotfiles.h"
#include "sidecar/trx/link/trxlink.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QToolTip>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QTextEdit>
#include <QVBoxLayout>

namespace tev {

namespace {

const QString &kIni = digital::kTevdigiIni;
const QString kFKeys = QStringLiteral("FKeys.ini");
// Of a received piece, this much at its end goes to the recognisers a
// character at a time (a PTC-II block, fldigi's poll: all of it).
constexpr qsizetype kCharByCharTail = 256;

using digital::windowsColour;

// ModemTerminal ("Modem Terminal"): commands typed for the PTC-II.
class ModemTerminal final : public QWidget {
public:
    explicit ModemTerminal(PtcModem &ptc) : QWidget(nullptr, Qt::Window), m_ptc(ptc), m_line(new QLineEdit(this))
    {
        setObjectName(QStringLiteral("TevdigiModemTerminal"));
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowTitle(QStringLiteral("Modem Terminal"));
        auto *layout = new QHBoxLayout(this);
        layout->addWidget(new QLabel(QStringLiteral("Command:"), this));
        layout->addWidget(m_line);
        m_line->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_line && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Escape) {
                m_ptc.escapeOnly();
                return true;
            }
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_ptc.SCSPTC_Befehl(QStringLiteral("COMMAND"), m_line->text());
                m_line->clear();
                return true;
            }
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    PtcModem &m_ptc;
    QLineEdit *m_line;
};

// An edit of a view that ends however its block is left.
struct ViewEdit {
    QTextCursor cursor;
    bool open = true;
    explicit ViewEdit(QTextDocument *document) : cursor(document) { cursor.beginEditBlock(); }
    ViewEdit(const ViewEdit &) = delete;
    ViewEdit &operator=(const ViewEdit &) = delete;
    ~ViewEdit() { end(); }
    void end()
    {
        if (std::exchange(open, false))
            cursor.endEditBlock();
    }
};

// The terminal's buttons never take the focus from the transmit view.
QPushButton *terminalButton(QWidget *parent, const char *name, const QString &caption, const QString &tip)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(tip);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// MMTTY is started once in a process and kept (for the second radio's copy, its own).
MmttyModem *processMmtty(StationWindows &ui)
{
    const QString name = ui.station.SO2R_Mode ? QStringLiteral("MMTTY2") : QStringLiteral("MMTTY");
    for (const auto &o : ui.processObjects)
        if (o->objectName() == name)
            return static_cast<MmttyModem *>(o.get());
    auto modem = std::make_unique<MmttyModem>(ui.station.profile, ui.station.SO2R_Mode);
    modem->setObjectName(name);
    modem->closeAll = [&ui] { Close_All_Windows(ui.windows, ui.shutdownHooks, ui.Program_Ending); };
    ui.shutdownHooks.closeMmtty = [m = modem.get()] { m->close(); };
    ui.shutdownHooks.mmttyConnected = [m = modem.get()] { return m->found() && m->isOpen(); };
    ui.processObjects.push_back(std::move(modem));
    return static_cast<MmttyModem *>(ui.processObjects.back().get());
}

} // namespace

Tevdigi::Tevdigi(StationWindows &ui, QWidget *parent)
    : QWidget(parent, Qt::Window), m_ui(ui), m_station(ui.station), m_rx(plainTextView(this, "RXWindow")),
      m_tx(plainTextView(this, "TXWindow", false)), m_rxPopup(new QMenu(this))
{
    setObjectName(QStringLiteral("Tevdigi"));
    const Profile &p = m_station.profile;
    setWindowTitle(p.read(keys::temp::TITLESO2R) + QStringLiteral("Tevdigi V1.10"));
    p.write(keys::tevdigi::ON, u"1");

    QMenuBar *menuBar = buildMenus();
    QHBoxLayout *fRow = buildFKeyRow();
    QHBoxLayout *actions = buildActionButtons();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->setMenuBar(menuBar);
    m_frame = new QWidget(this);
    m_frame->setObjectName(QStringLiteral("MMVARIFrame"));
    m_frame->hide();
    layout->addWidget(m_frame);
    layout->addWidget(m_rx, 6);
    layout->addLayout(fRow);
    layout->addLayout(actions);
    layout->addWidget(m_tx, 3);
    buildRxPopup();

    // Opening: S+P, the settings, the modem, the place, the captions.
    m_runMode = true;
    SP_RUN_Toggle();
    m_saveText = p.read(keys::tevdigi::SAVERECEIVEDTEXT).toInt() > 0;
    setUpDetection();
    setInsertionStyle(digital::RxStyle::Base);
    openModem(menuBar);
    if (!m_ptc)
        m_shift->hide();
    m_txButton->setVisible(!m_mmvari);
    m_rxButton->setVisible(!m_mmvari);
    const WindowPlaceKeys place(kIni, QStringLiteral("SETUP"), QStringLiteral("TEVDIGI"), true, QRect(0, 0, 9000, 6000));
    restoreWindowPlace(this, p, place);
    if (height() * twipsPerPixel(this) < 1000)
        resize(width(), screen() ? screen()->availableGeometry().height() / 2 : 400);

    // The look: the buttons' font, the rows' height, the F-keys shown, the views' styles.
    applyButtonLook(digital::buttonFont(p), p.read(keys::tevdigi::BUTTOHEIGHT),
                    p.read(keys::tevdigi::SHOWFKEYS) != u"0");
    viewLook();
    FKey_Captions_Load(false);
    // Auto CQ is off at every opening, its pause read.
    m_autoCqClock.switchOff(autoCqSeconds());
    qtcButtonsVisible();
    m_context.year = QDate::currentDate().year();
    MasterCall_Index_Load();

    connect(&m_fensterPos, &QTimer::timeout, this, &Tevdigi::FensterPos_Timer);
    m_abbruch.setInterval(500);
    connect(&m_abbruch, &QTimer::timeout, this, &Tevdigi::AbbruchTimer_Timer);
    m_fensterPos.start();
    m_abbruch.start();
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
        m_received.clear(QString(60, u' ') + QStringLiteral("\r\n"));
        m_rx->setPlainText(QString(m_received.text()).remove(u'\r'));
        setInsertionStyle(digital::RxStyle::Base);
    });
    m_txMenu = setup->addMenu(QStringLiteral("TX-Window"));
    m_txMenu->addAction(QStringLiteral("Font / Color"), this, [this] { fontAndColour(false); });
    m_txMenu->addAction(QStringLiteral("Back Color"), this, [this] { backColour(false); });
    m_txMenu->addAction(QStringLiteral("Clear"), m_tx, &QTextEdit::clear);
    setup->addAction(QStringLiteral("TevDigi Setup"), this, [this] { m_ui.windows.open(u"TevdigiSetup"); });
    setup->addAction(QStringLiteral("Program Setup"), this, [this] { m_station.profile.write(keys::tevdigi::TO_HOST_COMMAND, QStringLiteral("PROGRAMSETUP")); });
    setup->addAction(QStringLiteral("F-Keys Setup"), this, [this] { m_station.profile.write(keys::tevdigi::TO_HOST_COMMAND, QStringLiteral("FKEYS")); });
    menuBar->addMenu(QStringLiteral("E&dit"))->addAction(QStringLiteral("Index MasterCall"), this, &Tevdigi::MasterCall_Index_Build);
    m_tx->setContextMenuPolicy(Qt::CustomContextMenu);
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
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, this, [this, n] { fKeyPressed(n, m_shiftDown, true); });
        b->installEventFilter(this);   // its tool tip: the macro as it would go out now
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
    connect(m_qtcTx, &QPushButton::toggled, this, [this](bool down) {
        if (down)
            m_station.profile.write(keys::tevdigi::TO_HOST_QTCTX, QStringLiteral("1"));
    });
    connect(m_qtcRx, &QPushButton::clicked, this, [this] { m_station.profile.write(keys::tevdigi::TO_HOST_QTCRX, QStringLiteral("1")); });
    connect(m_txButton, &QPushButton::clicked, this, &Tevdigi::transmitOn);
    connect(m_rxButton, &QPushButton::clicked, this, [this] { stopTransmitting(true); });
    connect(m_autoCq, &QPushButton::clicked, this, &Tevdigi::AutoCQ_Toggle);
    connect(m_save, &QPushButton::clicked, this, [this] { m_station.profile.write(keys::tevdigi::TO_HOST_SAVE, QStringLiteral("1")); });
    connect(m_delete, &QPushButton::clicked, this, [this] { m_station.profile.write(keys::tevdigi::TO_HOST_WIPE, QStringLiteral("1")); });
    connect(m_spRun, &QPushButton::clicked, this, &Tevdigi::SP_RUN_Toggle);
    connect(m_shift, &QPushButton::clicked, this, [this] {
        if (m_ptc)
            m_shift->setText(m_ptc->toggleShift() ? QStringLiteral("Shift Rev") : QStringLiteral("Shift Nor"));
    });
    auto *actions = new QHBoxLayout;
    actions->setSpacing(0);
    for (QPushButton *b : {m_txButton, m_rxButton, m_save, m_delete, m_autoCq, m_shift, m_qtcTx, m_qtcRx, m_spRun})
        actions->addWidget(b);
    actions->addStretch();
    return actions;
}

// The received text's menu: a clicked word to the host's fields or the band map.
void Tevdigi::buildRxPopup()
{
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
                BandMap_Own_Spot(m_clickedWord);
        });
    }
    m_rxPopup->addAction(QStringLiteral("Send Worked b4 Text"), this, [this] {
        FTaste_Senden(QStringLiteral("<CR>") + m_clickedWord + QStringLiteral(" worked B4 on <BD>m "), true);
    });
    m_rx->viewport()->installEventFilter(this);
    m_tx->installEventFilter(this);
}

// What the recognisers ask of the station: worked status and multipliers,
// QTC counts, the host's DATAFROMLOG, the state lists.
void Tevdigi::setUpDetection()
{
    const Profile &p = m_station.profile;
    m_context.callTakeOver = p.read(keys::tevdigi::CALLTAKEOVER).toInt() > 0;
    m_context.masterCallCheck = p.read(keys::tevdigi::MASTERCALLCHECK).toInt() > 0;
    m_context.autoReport = p.read(keys::tevdigi::AUTOREPORTDETECTION).toInt() > 0;
    m_context.judge = [this](const QString &call) {
        Call_Files_Load(m_station);
        const QString &band = m_station.host.lastBand;
        digital::CallVerdict v{Call_Worked_Status(m_station, call, band), false};
        if (v.status == 1 || v.status == 2) {
            try {
                v.multiplier = neededMultipliers(multiplierContext(m_station),
                                                 SpotValues::of(call, band, RufzeichenAuswerten(m_station, call)))
                                   .any();
            } catch (const AppError &) {
                // A multiplier file the host has not written yet: the call keeps its worked colour.
            }
        }
        return v;
    };
    m_context.qtcCount = [this](const QString &call) {
        const QString file = digital::qtcCountFile(m_station.host.logFile);
        if (file.isEmpty())
            return 0;
        return Profile::readPath(resolvePath(m_station.folders.LogPath + file), u"CALL", call, u"0").trimmed().toInt();
    };
    m_context.fromLog = [this](const QString &key) { return m_station.profile.readFile(kIni, u"DATAFROMLOG", key, u""); };
    m_context.stateList = [this](const QString &file, const QString &country, const QString &word) {
        return m_station.profile.readFile(file, country, word, u"UNKNOWN");
    };
}

// The modem DIGIMODUL names (0 MMTTY, 1 MMVARI, 2 PTC, 3 fldigi), opened;
// the PTC's menu.
void Tevdigi::openModem(QMenuBar *menuBar)
{
    const Profile &p = m_station.profile;
    const int modem = p.read(keys::tevdigi::DIGIMODUL).toInt();
    m_modemKind = modem;
    m_fensterPos.setInterval(75);
    if (modem == 0) {
        m_mmtty = processMmtty(m_ui);
        m_modem = m_mmtty;
        connect(m_mmtty, &MmttyModem::mmttyFound, this, &Tevdigi::dockMmtty);
        m_ui.mmttyVisible = [this](bool visible) { mmttyVisible(visible); };
    } else if (modem == 1) {
        auto mmvari = std::make_unique<MmvariModem>(p);
        m_mmvari = mmvari.get();
        m_ownModem = std::move(mmvari);
    } else if (modem == 2) {
        auto ptc = std::make_unique<PtcModem>(p);
        m_ptc = ptc.get();
        m_ownModem = std::move(ptc);
    } else if (modem == 3) {
        m_ownModem = std::make_unique<FldigiModem>(p);
    }
    if (m_ownModem)
        m_modem = m_ownModem.get();
    if (m_modem) {
        connect(m_modem, &DigiModem::received, this, [this](const QString &t, bool block) { AddChar(t, block); });
        connect(m_modem, &DigiModem::pttChanged, this, &Tevdigi::ExternesModem_PTT);
    }
    if (m_mmtty) {
        m_mmtty->open();
        m_frame->setVisible(m_mmtty->plugIn());
    } else if (m_mmvari) {
        buildMmvariFrame();
        if (m_mmvari->open())
            m_frame->show();
    } else if (m_ptc) {
        statusShow(m_ui, QStringLiteral("Modem SCS-PTC Initialisation"));
        const bool open = m_modem->open();
        statusHide(m_ui);
        if (open)
            m_fensterPos.setInterval(170);
        QMenu *modemMenu = menuBar->addMenu(QStringLiteral("Modem"));
        QMenu *scs = modemMenu->addMenu(QStringLiteral("SCS PTC"));
        scs->addAction(QStringLiteral("RTTY"), this, [this] {
            m_ptc->rtty();
            m_shift->show();
        });
        scs->addAction(QStringLiteral("BPSK"), this, [this] {
            m_ptc->bpsk();
            m_shift->hide();
        });
        scs->addAction(QStringLiteral("Terminal Mode"), this, [this] {
            if (!m_ptc->isOpen())
                return;
            if (!m_modemTerminal)
                m_modemTerminal = new ModemTerminal(*m_ptc);
            m_modemTerminal->show();
        });
    } else if (m_modem) {
        m_modem->open();
    }
}

Tevdigi::~Tevdigi()
{
    if (m_modemTerminal)
        m_modemTerminal->close();
}

void Tevdigi::writeDigi(QStringView key, const QString &value)
{
    m_station.profile.writeFile(kIni, u"DATAFROMDIGI", key, value);
}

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
        if (const int size = key(u"FONTSIZE", u"14").toInt(); size > 0)
            f.setFontPointSize(size);
        flags(key(u"BOLD", u"1") == u"1", key(u"ITALIC", u"0") == u"1", key(u"STRIKE", u"0") == u"1",
              key(u"UNDERLINE", u"0") == u"1");
        f.setForeground(windowsColour(key(u"COLOR", u"0").toInt()));
        return f;
    }
    const QString name = style == digital::RxStyle::SendText ? QStringLiteral("ColorSendText")
        : style == digital::RxStyle::Multi                  ? QStringLiteral("ColorMulti")
        : style == digital::RxStyle::Dupe                   ? QStringLiteral("ColorDupe")
        : style == digital::RxStyle::Worked                 ? QStringLiteral("ColorWorked")
                                                            : QStringLiteral("ColorNormal");
    auto key = [&](const char *stem, const QString &fallback) {
        return p.readFile(kIni, u"COLOR", QLatin1String(stem) + u'-' + name, fallback);
    };
    if (const QString font = key("FONTNAME", QStringLiteral("Courier New Tev")); !font.isEmpty())
        f.setFontFamilies({font});
    int size = key("FONTSIZE", QStringLiteral("14")).toInt();
    if (size == 0)   // read again with the view's current size
        size = key("FONTSIZE", QString::number(m_insertFormat.fontPointSize())).toInt();
    if (size > 0)
        f.setFontPointSize(size);
    f.setForeground(windowsColour(key("FORECOLOR", QStringLiteral("32768")).toInt()));
    flags(key("BOLD", QStringLiteral("1")).toInt() == 1, key("ITALIC", QStringLiteral("0")).toInt() == 1,
          key("STRIKE", QStringLiteral("0")).toInt() == 1, key("UNDERLINE", QStringLiteral("0")).toInt() == 1);
    return f;
}

void Tevdigi::setInsertionStyle(digital::RxStyle style)
{
    m_insertFormat = styleFormat(style);
    m_style = style;
}

const digital::DetectionContext &Tevdigi::detectionContext()
{
    const HostState &h = m_station.host;
    m_context.ownCall = m_station.settings.callsign.toUpper();
    m_context.rxCall = h.rxCall;
    m_context.contest = h.contestMode;
    m_context.ex = h.ex;
    m_context.dxccSum = h.dxccSum;
    m_context.actualUtc = h.actualUtc;
    return m_context;
}

void Tevdigi::showDetected(const digital::Detected &found)
{
    for (const digital::TailRewrite &r : found.rewrites) {
        // The view has one character where the text has CR LF.
        QTextCursor c(m_rx->document());
        c.movePosition(QTextCursor::End);
        c.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor, int(r.replaced.size() - r.replaced.count(u'\r')));
        c.removeSelectedText();
        for (const digital::Span &span : r.spans)
            c.insertText(QString(span.text).remove(u'\r'), styleFormat(span.style));
    }
    if (!found.rewrites.empty())
        setInsertionStyle(digital::RxStyle::Base);
    for (const auto &[key, value] : found.toHost)
        writeDigi(key, value);
    if (found.autoCqOff)
        autoCqOff();
    if (!found.detectedCall.isEmpty())
        m_lastDetectedCall = found.detectedCall;
    if (!found.message.isEmpty())
        Message_Box(Language_Text(m_station.profile, u"TEXT", u"503", found.message), QStringLiteral("State/Province Detection"));
}

void Tevdigi::MasterCall_Index_Load()
{
    statusShow(m_ui, QStringLiteral("Load MasterRTTY.str"));
    const bool loaded = m_recognisers.master().load(resolvePath(m_station.folders.ProgramPath + QStringLiteral("MasterRTTY.str")));
    statusHide(m_ui);
    if (!loaded)
        Message_Box(QStringLiteral("Load file MasterRTTY.str failed"), QStringLiteral("Load MasterRTTY.str"));
}

void Tevdigi::MasterCall_Index_Build()
{
    const QString folder = m_station.folders.ProgramPath;
    statusShow(m_ui, QStringLiteral("Index MasterRTTY.str"));
    // The list is long: the status shows a line now and then, the terminal keeps receiving.
    QElapsedTimer shown;
    shown.start();
    const std::optional<QString> calls =
        digital::MasterCalls::readList(resolvePath(folder + QStringLiteral("MasterRTTY.dat")), [&](int n, const QString &line) {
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
    const int count = int(calls->count(u' ')) - 1;
    statusShow(m_ui, QStringLiteral("Write Index MasterRTTY.str\n%1  Callsign").arg(count));
    Wait_Ms(2000);
    const bool written = digital::MasterCalls::writeIndex(resolvePath(folder + QStringLiteral("MasterRTTY.str")), *calls);
    Wait_Ms(2000);
    statusHide(m_ui);
    if (!written)
        Message_Box(QStringLiteral("Write file MasterRTTY.str failed"), QStringLiteral("Index MasterRTTY.dat"));
    MasterCall_Index_Load();
}

void Tevdigi::applyButtonLook(const QFont &font, const QString &heightClass, bool showFKeys)
{
    const int rowHeight = heightClass == u"1" ? 30 : heightClass == u"2" ? 38 : heightClass == u"0" ? 24 : 0;
    for (QPushButton *b : findChildren<QPushButton *>()) {
        if (b->parent() == m_frame && m_mmvari)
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
    QFont txFont(p.read(keys::tevdigi::TXFONT_NAME));
    txFont.setPointSize(std::max(1, p.read(keys::tevdigi::TXFONT_SIZE).toInt()));
    txFont.setBold(p.read(keys::tevdigi::TXFONT_BOLD) == u"1");
    txFont.setItalic(p.read(keys::tevdigi::TXFONT_ITALIC) == u"1");
    txFont.setStrikeOut(p.read(keys::tevdigi::TXFONT_STRIKE) == u"1");
    txFont.setUnderline(p.read(keys::tevdigi::TXFONT_UNDERLINE) == u"1");
    m_tx->setFont(txFont);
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
    const QTextCharFormat now = receive ? styleFormat(digital::RxStyle::Base) : QTextCharFormat();
    QFont initial = receive ? now.font() : m_tx->font();
    mmttyVisible(false);
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, initial, this, QStringLiteral("Font"));
    QColor colour;
    if (ok)
        colour = QColorDialog::getColor(windowsColour(p.readFile(kIni, section, u"COLOR", u"0").toInt()), this);
    mmttyVisible(true);
    if (!ok)
        return;   // cancelled: nothing changes
    digital::writeFontKeys(p, section, QString(), QStringLiteral("COLOR"), font, colour);
    if (receive)
        setInsertionStyle(digital::RxStyle::Base);
    viewLook();
}

void Tevdigi::backColour(bool receive)
{
    const Profile &p = m_station.profile;
    const QString section = receive ? QStringLiteral("RXWINDOWFONT") : QStringLiteral("TXWINDOWFONT");
    mmttyVisible(false);
    const QColor colour = QColorDialog::getColor(windowsColour(p.readFile(kIni, section, u"BACKCOLOR", u"16777215").toInt()), this);
    mmttyVisible(true);
    if (!colour.isValid())
        return;
    p.writeFile(kIni, section, u"BACKCOLOR", QString::number(digital::windowsColourNumber(colour)));
    viewLook();
}

void Tevdigi::qtcButtonsVisible()
{
    const bool shown = m_station.host.contestMode == 119 && !m_station.SO2R_Mode;
    m_qtcTx->setVisible(shown);
    m_qtcRx->setVisible(shown);
}

void Tevdigi::modemSettingsChanged(const QString &pttPort)
{
    if (m_mmvari) {
        m_mmvari->soundSettings(pttPort);
    } else if (m_ptc) {
        statusShow(m_ui, QStringLiteral("Modem SCS-PTC Initialisation"));
        m_ptc->open();
        statusHide(m_ui);
    }
}

void Tevdigi::setHeldSettings(bool callTakeOver, bool masterCallCheck, bool autoReport, bool saveText)
{
    m_context.callTakeOver = callTakeOver;
    m_context.masterCallCheck = masterCallCheck;
    m_context.autoReport = autoReport;
    m_saveText = saveText;
}

void Tevdigi::AddChar(const QString &piece, bool block)
{
    const QString text = digital::ReceivedText::lineEnds(piece);
    // The recognisers look at the end of the text: of a huge piece (noise,
    // a stalled read) only its last part goes a character at a time, the
    // rest at once, or the window would stall on it.
    qsizetype i = std::max<qsizetype>(0, text.size() - kCharByCharTail);
    if (i > 0 && text[i] == u'\n')
        ++i;   // never between CR and LF
    if (i > 0)
        addReceived(text.first(i), false);
    while (i < text.size()) {
        const qsizetype n = QStringView(text).sliced(i).startsWith(u"\r\n") ? 2 : 1;
        addReceived(text.sliced(i, n), block && i + n == text.size());
        i += n;
    }
}

void Tevdigi::addReceived(const QString &text, bool block)
{
    guarded(ErrorStyle::Short, u"AddChar", Where::form(QStringLiteral("Tevdigi")), [&] {
        // The recognisers rest while we transmit, at the text's start and during QTC reception.
        auto detecting = [&] { return !m_transmitting && !m_qtcReceiveMode && m_received.text().size() > 20; };
        // One edit of the view a piece: the view lays its text out once, after
        // the recognisers' rewrites and the insertion.
        ViewEdit edit(m_rx->document());
        QTextCursor &c = edit.cursor;
        if (detecting())
            showDetected(m_recognisers.before(m_received, text, detectionContext()));
        const digital::ReceivedText::Insert in = m_received.addText(text, m_transmitting, m_saveText);
        if (block)
            m_received.setWordMark(1);
        if (in.cut) {   // the view keeps the text's last part, this piece included; styles go
            edit.end();
            setInsertionStyle(digital::RxStyle::Base);
            m_rx->setPlainText(QString(m_received.text()).remove(u'\r'));
        } else if (!in.text.isEmpty()) {
            if (in.echo && m_style != digital::RxStyle::SendText)
                setInsertionStyle(digital::RxStyle::SendText);
            else if (!in.echo && !m_transmitting && m_style == digital::RxStyle::SendText)
                setInsertionStyle(digital::RxStyle::Base);
            c.movePosition(QTextCursor::End);
            c.insertText(QString(in.text).remove(u'\r'), m_insertFormat);   // received text is plain text
            // The view follows the end once a pass, not once a character.
            if (!m_scrollPending) {
                m_scrollPending = true;
                QTimer::singleShot(0, this, [this] {
                    m_scrollPending = false;
                    m_rx->moveCursor(QTextCursor::End);
                });
            }
        }
        edit.end();
        for (const QString &line : in.savedLines)
            saveLine(line);
        if (!in.text.isEmpty() && detecting())
            showDetected(m_recognisers.after(m_received, in.text.size(), detectionContext()));
    });
}

void Tevdigi::saveLine(const QString &line)
{
    guarded(ErrorStyle::Short, u"EmpfangeneTextSpeichern", Where::form(QStringLiteral("Tevdigi")), [&] {
        const QString base = LogBase(m_station.profile.read(keys::lastsetup::LOGFILE));
        if (base.isEmpty())
            return;
        QFile f(resolvePath(m_station.folders.LogPath + base + QStringLiteral(".rx")));
        if (!f.open(QIODevice::Append))
            return;   // that line only is lost
        f.write((m_station.profile.read(keys::lastsetup::ACTUAL_UTC) + QStringLiteral(": ") + line + QStringLiteral("\r\n"))
                    .toLatin1());
    });
}

void Tevdigi::ExternesModem_PTT(bool on)
{
    m_transmitting = on;
    if (!on)
        setInsertionStyle(digital::RxStyle::Base);
    if (m_station.profile.read(keys::tevdigi::PTTWITHTRXCOM) == u"1") {
        m_station.profile.write(keys::trx::TEV_TRXCONTROL_PTT, on ? u"1" : u"0");
        if (m_ui.trx())
            m_ui.trx()->TRX_PTT_Setzen();
    }
}

void Tevdigi::FTaste_Senden(const QString &macro, bool show)
{
    guarded(ErrorStyle::Short, u"FTaste_Senden", Where::form(QStringLiteral("Tevdigi")), [&] {
        const Profile &p = m_station.profile;
        const digital::Expansion e = digital::Macro_Expand(macro, macroValues(), true);
        if (e.newTxTime)
            p.write(keys::temp::TXTIME, *e.newTxTime);
        if (e.wipe)
            m_station.profile.write(keys::tevdigi::TO_HOST_WIPE, QStringLiteral("1"));
        if (e.save)
            m_station.profile.write(keys::tevdigi::TO_HOST_SAVE, QStringLiteral("1"));
        if (e.sp)
            m_station.profile.write(keys::tevdigi::TO_HOST_COMMAND, QStringLiteral("SPRUNOFF"));
        if (e.run)
            m_station.profile.write(keys::tevdigi::TO_HOST_COMMAND, QStringLiteral("SPRUNON"));
        if (e.ritClear)
            m_ritClearPending = true;
        // An empty macro, or one of actions only, never keys the transmitter.
        if (!macro.isEmpty() && !e.text.isEmpty() && m_modem)
            m_modem->sendMacro(e.text);
        if (m_tx->toPlainText().size() > 2000)
            m_tx->setPlainText(m_tx->toPlainText().right(500));
        if (show) {
            m_tx->moveCursor(QTextCursor::End);
            m_tx->insertPlainText(QString(e.text).remove(u'\r'));
            m_tx->setFocus();
        }
    });
}

void Tevdigi::FKey_Captions_Load(bool shifted)
{
    const Profile &p = m_station.profile;
    const QString section = p.read(keys::lastsetup::FKSECTION);
    for (int n = 1; n <= 10; ++n) {
        const QString key = QStringLiteral("%1F%2").arg(shifted ? u"S" : u"").arg(n);
        QPushButton *b = m_fKeys[std::size_t(n - 1)];
        b->setText(p.readFile(kFKeys, section, key + u'K', u""));
        const QString code = p.readFile(kFKeys, section, key + u'C', u"0");
        if (code == u"0")
            b->setStyleSheet({});
        else if (code == u"1")
            b->setStyleSheet(QStringLiteral("background: %1;").arg(windowsColour(8421631).name()));
        else if (code == u"2")
            b->setStyleSheet(QStringLiteral("background: %1;").arg(windowsColour(16761024).name()));
    }
    m_shownSection = section;
}

void Tevdigi::SP_RUN_Toggle()
{
    m_runMode = !m_runMode;
    m_spRun->setText(m_runMode ? QStringLiteral("Run") : QStringLiteral("S+P"));
    m_spRun->setStyleSheet(QStringLiteral("background: %1;").arg(m_runMode ? windowsColour(12648447).name()
                                                                            : QColor(255, 220, 255).name()));
    m_station.profile.write(keys::tevdigi::TO_HOST_COMMAND, m_runMode ? QStringLiteral("SPRUNON") : QStringLiteral("SPRUNOFF"));
}

void Tevdigi::transmitOn()
{
    if (m_mmvari && m_mmvari->transmitting())
        autoCqOff();   // MMVARI's second press: back to receive after the text
    if (m_modem)
        m_modem->transmitOn();
    m_tx->setFocus();
}

void Tevdigi::stopTransmitting(bool stopsAutoCq)
{
    receive();
    // With the PTC, Esc and Page Down only stop the transmission; Auto CQ goes on.
    if (stopsAutoCq || !m_ptc)
        autoCqOff();
}

void Tevdigi::autoCqOff()
{
    if (!m_autoCqClock.on())
        return;
    AutoCQ_Toggle();
    if (m_mmvari)
        m_mmvari->breakOff();
}

QString Tevdigi::fKeyMacro(const QString &key) const
{
    const QString fallback = key == u"AUTOCQ" ? QStringLiteral("AUTOCQ") : key == u"AUTOCQTIME" ? QStringLiteral("5") : QString();
    return m_station.profile.readFile(kFKeys, m_station.profile.read(keys::lastsetup::FKSECTION), key, fallback);
}

void Tevdigi::fKeyPressed(int n, bool shifted, bool stopsAutoCq)
{
    if (stopsAutoCq)
        autoCqOff();
    FTaste_Senden(fKeyMacro(QStringLiteral("%1F%2").arg(shifted ? u"S" : u"").arg(n)), true);
    m_tx->setFocus();
}

// The values of the placeholders, read now: the host's entry and the settings.
digital::MacroValues Tevdigi::macroValues() const
{
    const Profile &p = m_station.profile;
    digital::MacroValues v;
    v.fromLog = [&p](const QString &key, const QString &fallback) { return p.readFile(kIni, u"DATAFROMLOG", key, fallback); };
    v.ownCall = m_station.settings.callsign;
    v.rxCall = m_station.host.rxCall;
    v.band = p.read(keys::lastsetup::LASTBAND);
    v.actualUtc = p.read(keys::lastsetup::ACTUAL_UTC);
    v.txTime = p.read(keys::temp::TXTIME);
    v.contestMode = p.read(keys::temp::CONTESTMODE);
    v.leadingZeros = p.read(keys::setup::LEADING_ZEROS) == u"1";
    return v;
}

QString Tevdigi::fKeyPreview(int n, bool shifted) const
{
    QString text =
        digital::Macro_Expand(fKeyMacro(QStringLiteral("%1F%2").arg(shifted ? u"S" : u"").arg(n)), macroValues(), false).text;
    return text.remove(u'\r').remove(u'\n').trimmed();
}

int Tevdigi::autoCqSeconds() const { return std::max(0, fKeyMacro(QStringLiteral("AUTOCQTIME")).toInt()); }

void Tevdigi::AutoCQ_Toggle()
{
    const int seconds = autoCqSeconds();
    if (m_autoCqClock.on()) {
        m_autoCqClock.switchOff(seconds);
        m_autoCq->setText(m_autoCqClock.caption());
        m_autoCq->setStyleSheet({});
        return;
    }
    m_runMode = false;
    SP_RUN_Toggle();
    m_autoCqClock.switchOn(seconds);
    m_autoCq->setStyleSheet(QStringLiteral("background: %1;").arg(windowsColour(12648447).name()));
    m_station.profile.write(keys::tevdigi::TO_HOST_COMMAND1, QStringLiteral("OPERATINGHOURON"));
    AutoCQ_Tick();
}

void Tevdigi::AutoCQ_Tick()
{
    if (!m_autoCqClock.on())
        return;
    if (m_autoCqClock.tick(m_modem && m_modem->transmitting()))
        FTaste_Senden(fKeyMacro(QStringLiteral("AUTOCQ")), false);
    m_autoCq->setText(m_autoCqClock.caption());
}

void Tevdigi::Keypad_Key_Send(const QString &macroKey, const QString &keypadKey)
{
    autoCqOff();
    // INS takes the last detected callsign over (never an empty one over the host's).
    if (keypadKey == u"INS" && !m_lastDetectedCall.isEmpty()) {
        m_station.host.rxCall = m_lastDetectedCall;
        m_station.profile.write(keys::tevdigi::TO_HOST_RXCALL, m_lastDetectedCall);
    }
    FTaste_Senden(fKeyMacro(macroKey), true);
}

void Tevdigi::Clicked_Word_Take(const QString &clicked, const QString &exchangeWord)
{
    const QString w = clicked.toUpper();
    if (digital::clickedWordIsCall(w)) {
        m_station.profile.write(keys::tevdigi::TO_HOST_RXCALL, w);
        QString key;
        if (m_runMode)
            key = QStringLiteral("CALLTEXT");
        else if (m_station.host.contestMode > 100)
            key = QStringLiteral("SUPTEXT");
        else
            return;
        m_station.host.rxCall = w;
        autoCqOff();
        FTaste_Senden(fKeyMacro(key), true);
        return;
    }
    showDetected(digital::Recognisers::clickedExchange(exchangeWord.isEmpty() ? clicked : exchangeWord, detectionContext()));
}

void Tevdigi::receive()
{
    if (m_modem)
        m_modem->receive();
}

void Tevdigi::mmttyVisible(bool visible)
{
    if (m_mmtty)
        m_mmtty->show(visible);
}

void Tevdigi::dockMmtty()
{
    if (!m_mmtty || !m_mmtty->plugIn() || !m_mmtty->found())
        return;
    if (isMinimized()) {
        mmttyVisible(false);
        return;
    }
    m_frame->setFixedHeight(int(height() / 3.5));
    const QPoint at = m_frame->mapToGlobal(QPoint(0, 0));
    m_mmtty->dock(at.x() + 5, at.y(), m_frame->width() - 5, m_frame->height());
}

void Tevdigi::buildMmvariFrame()
{
    // MMVARI's boxes and buttons; its spectrum view and level meter are drawn by its controls.
    auto *row = new QHBoxLayout(m_frame);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    auto box = [this, row](const char *name, const QString &tip, bool editable) {
        auto *b = new QComboBox(m_frame);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(tip);
        b->setEditable(editable);
        row->addWidget(b);
        return b;
    };
    auto push = [this, row](const char *name, const QString &caption, const QString &tip, bool checkable) {
        QPushButton *b = terminalButton(m_frame, name, caption, tip);
        b->setCheckable(checkable);
        row->addWidget(b);
        return b;
    };
    QComboBox *mode = box("CBMode", QStringLiteral("Select Digital Mode"), false);
    QComboBox *rx = box("CBRX", QStringLiteral("Receive Frequency"), true);
    QComboBox *tx = box("CBTX", QStringLiteral("Transmit Frequency"), true);
    for (QComboBox *b : {rx, tx})
        for (const char *f : {"915", "1000", "1170", "1200", "1275", "1445", "1500", "1750", "2000", "2125", "2210"})
            b->addItem(QLatin1String(f));
    for (int i = 0; i < 4; ++i) {
        QPushButton *b = push("btnBPF", QString::number(i + 1), QStringLiteral("Bandpass Filter %1").arg(i + 1), true);
        b->setAutoExclusive(true);
        b->setChecked(i == 0);
        connect(b, &QPushButton::clicked, this, [this, i] { m_mmvari->bandPass(i); });
    }
    QPushButton *ham = push("btnHAM", QStringLiteral("HAM"), QStringLiteral("HAM"), false);
    QPushButton *txButton = push("BtnTX", QStringLiteral("TX"), {}, false);
    QPushButton *txOff = push("BtnTXOff", QStringLiteral("TX Off"), {}, false);
    QPushButton *afc = push("BtnAFC", QStringLiteral("AFC"), QStringLiteral("Automatic Frequency Control"), true);
    QPushButton *net = push("BtnNET", QStringLiteral("NET"), QStringLiteral("TX-Frequency follow RX-Frequency"), true);
    auto *view = new QWidget(m_frame);
    view->setObjectName(QStringLiteral("XMMVView"));
    view->setMinimumWidth(300);
    row->addWidget(view, 1);
    connect(mode, &QComboBox::activated, this, [this, mode] { m_mmvari->setMode(mode->currentText()); });
    connect(rx, &QComboBox::activated, this, [this, rx] { m_mmvari->setRxMark(rx->currentText().toInt()); });
    connect(tx, &QComboBox::activated, this, [this, tx] { m_mmvari->setTxMark(tx->currentText().toInt()); });
    connect(ham, &QPushButton::clicked, this, [this] { m_mmvari->ham(); });
    connect(txButton, &QPushButton::clicked, this, &Tevdigi::transmitOn);
    connect(txOff, &QPushButton::clicked, this, [this] { stopTransmitting(true); });
    connect(afc, &QPushButton::toggled, this, [this](bool on) { m_mmvari->afc(on); });
    connect(net, &QPushButton::toggled, this, [this](bool on) { m_mmvari->net(on); });
    connect(m_mmvari, &MmvariModem::txButtonCaption, txButton, [txButton](const QString &caption) { txButton->setText(caption); });
    connect(m_mmvari, &MmvariModem::txMarkChanged, tx, [tx](int hz) { tx->setEditText(QString::number(hz)); });
    connect(m_mmvari, &MmvariModem::rxMarkChanged, rx, [rx](int hz) { rx->setEditText(QString::number(hz)); });
    connect(m_mmvari, &MmvariModem::netStateChanged, net, &QPushButton::setChecked);
    connect(m_mmvari, &MmvariModem::modeIndexChanged, mode, &QComboBox::setCurrentIndex);
    // The view's popup, beside every notch (a right click on a notch deletes it).
    connect(m_mmvari, &MmvariModem::popupRequested, this, [this](double hz) {
        QMenu popup(this);
        popup.setObjectName(QStringLiteral("PopUpFFTDisplay"));
        popup.addAction(QStringLiteral("Set TX to RX &Mark Freq"), this, [this] { m_mmvari->txToRx(); });
        popup.addAction(QStringLiteral("Set RX to TX Mark &Freq"), this, [this] { m_mmvari->rxToTx(); });
        popup.addAction(QStringLiteral("Set &TX Mark Freq here"), this, [this, hz] { m_mmvari->setTxMark(int(hz)); });
        popup.addAction(QStringLiteral("Set &RX Mark Freq here"), this, [this, hz] { m_mmvari->setRxMark(hz); });
        popup.addAction(QStringLiteral("&Set notch on here"), this, [this, hz] { m_mmvari->notchHere(hz); });
        popup.addAction(QStringLiteral("&Delete all notches"), this, [this] { m_mmvari->deleteAllNotches(); })
            ->setEnabled(m_mmvari->notches() != 0);
        m_mmvari->setMarker(hz);
        popup.exec(QCursor::pos());
        m_mmvari->setMarker(0);
    });
    buildMmvariDisplayMenu();
    // The mode list once the controls are up.
    QTimer::singleShot(0, this, [this, mode] {
        mode->addItems(m_mmvari->modes());
        mode->setCurrentText(m_mmvari->mode());
    });
}

// Setup > Display Setup: waterfall or FFT, its bandwidth and its scale, as MMVARI has them now.
void Tevdigi::buildMmvariDisplayMenu()
{
    QMenu *display = m_setupMenu->addMenu(QStringLiteral("Display Setup"));
    auto *kind = new QActionGroup(display);
    const bool waterfall = m_station.profile.read(keys::tevdigi::WTYPE) == u"1";
    for (const auto &[caption, on] : {std::pair{"&Waterfall display on", true}, std::pair{"&FFT display on", false}}) {
        QAction *a = display->addAction(QLatin1String(caption), this, [this, on] { m_mmvari->setWaterfall(on); });
        a->setCheckable(true);
        a->setChecked(on == waterfall);
        kind->addAction(a);
    }
    QMenu *bandwidth = display->addMenu(QStringLiteral("Bandwidth"));
    auto *widths = new QActionGroup(bandwidth);
    const int width = m_station.profile.read(keys::tevdigi::WWIDTHFREQ).toInt();
    for (int hz : {500, 1000, 1500, 2000, 3000}) {
        QAction *a = bandwidth->addAction(QStringLiteral("%1 Hz").arg(hz), this, [this, hz] { m_mmvari->setBandwidth(hz); });
        a->setCheckable(true);
        a->setChecked(hz == width);
        widths->addAction(a);
    }
    QMenu *scale = display->addMenu(QStringLiteral("FFT Scale"));
    auto *scales = new QActionGroup(scale);
    const bool low = m_station.profile.read(keys::tevdigi::WFFTTYPE).toInt() != 0;
    for (const auto &[caption, value] : {std::pair{"High", 0}, std::pair{"Low", 1}}) {
        QAction *a = scale->addAction(QLatin1String(caption), this, [this, value] { m_mmvari->setFftScale(value); });
        a->setCheckable(true);
        a->setChecked((value == 1) == low);
        scales->addAction(a);
    }
}

void Tevdigi::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    dockMmtty();
}

void Tevdigi::DataFromLog_Process()
{
    const Profile &p = m_station.profile;
    auto take = [&](const TextKey &key) {
        const QString v = p.read(key);
        if (!v.isEmpty())
            p.write(key, u"");
        return v;
    };
    if (const QString box = take(keys::tevdigi::FROM_HOST_MSGBOX); !box.isEmpty())
        Dialog::showMessage(this, box);
    if (const QString command = take(keys::tevdigi::FROM_HOST_COMMAND); !command.isEmpty()) {
        if (command == u"MMTTYAUSBLENDEN" || command == u"MMTTYEINBLENDEN") {
            mmttyVisible(command == u"MMTTYEINBLENDEN");
        } else if (command == u"SPRUNON" || command == u"SPRUNOFF") {
            m_runMode = command == u"SPRUNOFF";
            SP_RUN_Toggle();
        } else if (command == u"TEVLOGINFOREGROUND") {
            Host_To_Front(p);
        } else {
            for (int n = 1; n <= 10; ++n)
                for (const QString &name : {QStringLiteral("F%1").arg(n), QStringLiteral("SF%1").arg(n)})
                    if (command == name)
                        FTaste_Senden(fKeyMacro(name), true);
        }
    }
    if (const QString text = take(keys::tevdigi::FROM_HOST_FREIERTEXTSENDEN); !text.isEmpty())
        FTaste_Senden(text, true);
    if (take(keys::tevdigi::FROM_HOST_ESC) == u"1")
        stopTransmitting(true);
}

void Tevdigi::BandMap_Own_Spot(const QString &call)
{
    const Profile &p = m_station.profile;
    const QString kHz = QString::number(m_station.host.lastFrequency * 1000, 'f', 3);
    QString trimmed = kHz;
    while (trimmed.contains(u'.') && (trimmed.endsWith(u'0') || trimmed.endsWith(u'.')))
        trimmed.chop(1);
    const QString f = digital::ownSpotFrequency(trimmed, p.read(keys::lastsetup::LASTBAND));
    p.writeFile(spots::kOwnSpotFile, u"SPOT", u"1",
                digital::ownSpotLine(f, call, p.read(keys::lastsetup::ACTUAL_UTC)));
}

void Tevdigi::FensterPos_Timer()
{
    if (m_modem)
        m_modem->poll();
    m_transmitting = m_modem && m_modem->transmitting();
    if (m_mmtty && pos().x() + pos().y() != m_lastPlaceSum) {   // the docked window follows ours
        m_lastPlaceSum = pos().x() + pos().y();
        dockMmtty();
    }
}

void Tevdigi::AbbruchTimer_Timer()
{
    if (m_openTicks < 30)
        ++m_openTicks;
    if (m_openTicks > 20 && m_ui.Host_Watch
        && (!m_ui.Link_Running || m_station.profile.read(keys::tevdigi::ON) == u"0")) {
        m_station.profile.write(keys::tevdigi::ON, u"0");
        close();
        return;
    }
    if (m_station.profile.read(keys::lastsetup::FKSECTION) != m_shownSection)
        FKey_Captions_Load(false);
    if (m_autoCqClock.on()) {
        m_autoCqClock.halfSecond(m_modem && m_modem->transmitting());
        AutoCQ_Tick();
    }
    m_halfTick = !m_halfTick;
    if (!m_halfTick)
        return;
    // The one-second routine.
    if (m_modem)
        m_station.profile.write(keys::tevdigi::TO_HOST_MODE, m_modem->modeText());
    m_context.year = QDate::currentDate().year();
    m_qtcReceiveMode = m_station.host.contestMode == 119
        && m_station.profile.readFile(kIni, u"DATAFROMLOG", u"QTCWINDOWOPEN", u"") == u"1";
    qtcButtonsVisible();
    if (m_ritClearPending && !m_transmitting) {
        if (m_mmvari)
            m_mmvari->ritCleared();
        if (m_mmtty)
            m_mmtty->SendenAnMMTTY(digital::mmtty::SetHam, 0);
        if (m_ui.trx())
            m_ui.trx()->TRX_RIT_ruecksetzen();
        m_ritClearPending = false;
    }
}

void Tevdigi::rxMousePress(QPoint point, Qt::MouseButton button)
{
    const QString text = m_rx->toPlainText();
    if (text.size() <= 25)
        return;
    const int c = m_rx->cursorForPosition(point).position();
    if (button == Qt::LeftButton && m_qtcReceiveMode && m_station.host.contestMode == 119 && !m_qtcTx->isChecked()) {
        if (c > 16)
            for (const auto &[key, value] : digital::QTCsErkennenUndUebergeben(QStringView(text).sliced(c - 16)))
                writeDigi(key, value);
        return;
    }
    if (c <= 10)
        return;
    const QStringView piece = QStringView(text).sliced(c - 10);
    const QString word = digital::Word_At_Position(piece);
    if (button == Qt::LeftButton && !word.isEmpty())
        Clicked_Word_Take(word, digital::wordWithPunctuation(piece));
    if (button == Qt::RightButton) {
        m_clickedWord = word;
        for (QAction *a : m_rxPopup->actions())
            a->setEnabled(!word.isEmpty());
        m_rxPopup->popup(m_rx->viewport()->mapToGlobal(point));
    }
}

bool Tevdigi::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ToolTip)
        for (int n = 1; n <= 10; ++n)
            if (watched == m_fKeys[std::size_t(n - 1)]) {
                const QString tip = fKeyPreview(n, QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier);
                if (tip.isEmpty())
                    QToolTip::hideText();
                else
                    QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), tip, m_fKeys[std::size_t(n - 1)]);
                return true;
            }
    if (watched == m_rx->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto *e = static_cast<QMouseEvent *>(event);
        rxMousePress(e->position().toPoint(), e->button());
        return e->button() == Qt::RightButton;
    }
    if (watched == m_tx && event->type() == QEvent::KeyPress) {
        auto *e = static_cast<QKeyEvent *>(event);
        // The terminal's keys first; a printable key goes out while transmitting.
        keyPressEvent(e);
        if (e->isAccepted())
            return true;
        if (!e->text().isEmpty() && e->text()[0].isPrint()) {
            m_tx->moveCursor(QTextCursor::End);
            if (m_modem && m_transmitting)
                m_modem->sendTyped(e->text()[0].toUpper());
        } else if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            m_tx->moveCursor(QTextCursor::End);
            if (m_modem && m_transmitting)
                m_modem->sendTyped(u'\r');
        }
        return false;
    }
    return QWidget::eventFilter(watched, event);
}

void Tevdigi::keyPressEvent(QKeyEvent *e)
{
    const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const int key = e->key();
    e->accept();
    if (key == Qt::Key_Shift && !m_shiftDown) {
        m_shiftDown = true;
        FKey_Captions_Load(true);
        return;
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F10) {
        const int n = key - Qt::Key_F1 + 1;
        if (mods == Qt::NoModifier || mods == Qt::ShiftModifier) {
            fKeyPressed(n, mods == Qt::ShiftModifier, mods == Qt::NoModifier);   // Shift+Fn leaves Auto CQ running
        } else if (mods == Qt::ControlModifier && n == 3) {
            SP_RUN_Toggle();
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
        const Keypad keypad[] = {{Qt::Key_0, 0},      {Qt::Key_Insert, 0}, {Qt::Key_Plus, 1},  {Qt::Key_Minus, 2},
                                 {Qt::Key_Period, 3}, {Qt::Key_Comma, 3},  {Qt::Key_Delete, 3}};
        for (const Keypad &k : keypad) {
            if (k.key != key)
                continue;
            const TextKey &setting = keys::tevdigi::NUMBLOCKKEYS[k.numberBlock];
            Keypad_Key_Send(m_station.profile.read(setting), QString::fromUtf16(setting.name));
            return;
        }
    }
    if (mods == Qt::NoModifier) {
        switch (key) {
        case Qt::Key_F11: m_station.profile.write(keys::tevdigi::TO_HOST_WIPE, QStringLiteral("1")); return;
        case Qt::Key_F12: m_station.profile.write(keys::tevdigi::TO_HOST_COMMAND, QStringLiteral("CALLCHECK")); return;
        case Qt::Key_Escape:
        case Qt::Key_PageDown: stopTransmitting(false); return;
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
            AutoCQ_Toggle();
            return;
        }
    }
    e->ignore();
}

void Tevdigi::keyReleaseEvent(QKeyEvent *e)
{
    if (m_shiftDown && !(e->modifiers() & Qt::ShiftModifier)) {
        m_shiftDown = false;
        FKey_Captions_Load(false);
    }
    QWidget::keyReleaseEvent(e);
}

void Tevdigi::closeEvent(QCloseEvent *event)
{
    m_fensterPos.stop();
    m_abbruch.stop();
    const WindowPlaceKeys place(kIni, QStringLiteral("SETUP"), QStringLiteral("TEVDIGI"), true, {});
    saveWindowPlace(this, m_station.profile, place);
    // The line begun is written too: nothing received is lost.
    if (const QString rest = m_received.takeUnsavedLine(); !rest.isEmpty() && m_saveText)
        saveLine(rest);
    if (m_modem)
        m_modem->close();
    if (m_mmtty)
        m_ui.mmttyVisible = nullptr;
    if (m_modemTerminal)
        m_modemTerminal->close();
    m_station.profile.write(keys::tevdigi::ON, u"0");
    event->accept();
}

void installDigitalTerminal(StationWindows &ui)
{
    ui.windows.registerWindow(QStringLiteral("Tevdigi"), [&ui] { return new Tevdigi(ui); });
    ui.windows.registerWindow(QStringLiteral("TevdigiSetup"), [&ui] { return new TevdigiSetup(ui); });
    ui.commandActions[50] = [&ui] {
        if (auto *t = qobject_cast<Tevdigi *>(ui.windows.window(u"Tevdigi")))
            t->FKey_Captions_Load(false);
    };
    ui.commandActions[51] = [&ui] {
        if (auto *t = qobject_cast<Tevdigi *>(ui.windows.window(u"Tevdigi")))
            t->DataFromLog_Process();
    };
}

} // namespace tev
