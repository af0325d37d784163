/*
 * Builds the terminal's setup window as four tabs whose widgets take their starting values from
 * the profile as they are built, and writes them back on Apply or OK. The constructor records the
 * stored modem, hides MMTTY's window, builds the tabs, then lets showFor hide the frames the
 * current modem does not use. Hideable widgets are collected by frame() and found again by object
 * name through the kHidden table. Apply writes the profile first, then hands the switches, the
 * button look and the modem settings to an open terminal. Clicks on a style preview are caught by
 * eventFilter, and the chosen font and colour are written at once.
 */
#include "sidecar/digital/ui/tevdigisetup.h"

#include "common/keys/cwptt.h"
#include "common/keys/tevdigi.h"
#include "common/keys/temp.h"
#include "common/language.h"
#include "common/profile.h"
#include "common/ui/messagewindows.h"
#include "common/ui/settingsform.h"
#include "sidecar/core/stationwindows.h"
#include "sidecar/digital/ui/terminalstyle.h"
#include "sidecar/digital/ui/tevdigi.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tev {

namespace {

using digital::kTevdigiIni;

// The profile's form of a switch, matching check(), which ticks a box only on "1".
QString flag(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

// What each modem does not use; everything else is shown.
struct HiddenFor {
    // The id of the m_modem option: 0 MMTTY, 1 MMVARI, 2 the SCS PTC modem, 3 fldigi, in
    // buildModemTab's order.
    int modem;
    // Object names looked up with findChild in showFor; a name with no widget behind it is
    // skipped.
    std::initializer_list<const char *> frames;
};
// A modem id with no entry hides nothing. For example, modem 2 hides MMTTY's button and plug-in
// box and the sound-card frames, but keeps the serial port, shift, mark frequency and PTT frames.
const HiddenFor kHidden[] = {
    {0, {"DeviceIDFrame", "ChannelFrame", "OutputLevelFrame", "ShiftFrame", "MarkFreqFrame", "PTTPortFrame", "PTTLineFrame",
         "ModemComPortFrame", "FldigiFrame"}},
    {1, {"MMTTYSetup", "MMTTYPlugIn", "ModemComPortFrame", "FldigiFrame"}},
    {2, {"MMTTYSetup", "MMTTYPlugIn", "DeviceIDFrame", "ChannelFrame", "OutputLevelFrame", "FldigiFrame"}},
    // fldigi keeps its own sound card and tones.
    {3, {"MMTTYSetup", "MMTTYPlugIn", "ModemComPortFrame", "DeviceIDFrame", "ChannelFrame", "OutputLevelFrame", "ShiftFrame",
         "MarkFreqFrame"}},
};

// A style's look when tevdigi.ini has no keys for it yet.
struct StyleDefault {
    // The preview's text.
    const char *caption;
    // A colour integer in the profile's form, turned into a QColor by digital::windowsColour.
    int colour;
    bool italic, strike;
};
// Indexed in step with TevdigiSetup::kStyles: entry i gives the fallbacks for kStyles[i], so both
// arrays must keep the same order and count.
constexpr StyleDefault kStyleDefaults[] = {
    {"Multiplier", 16711680, false, false}, {"Dupe", 255, false, true}, {"Worked", 16711935, false, false},
    {"Normal Call", 32768, false, false},   {"Send Text", 16711680, true, false},
};

} // namespace

// Fills a combo box with the entries and selects the stored value. An empty value not in the list
// leaves the first entry current. A nonempty unlisted value, such as a shift of "45", is appended
// and selected, so reopening the window does not lose it.
QComboBox *TevdigiSetup::list(const char *name, const QStringList &entries, const QString &value, bool editable)
{
    auto *box = new QComboBox(this);
    box->setObjectName(QLatin1String(name));
    box->setEditable(editable);
    box->addItems(entries);
    // findText matches the whole text exactly, so "170 " with a trailing space counts as unlisted.
    if (const int i = box->findText(value); i >= 0) {
        box->setCurrentIndex(i);
    } else if (!value.isEmpty()) {
        box->addItem(value);   // a value typed before, or written by the host, stays
        box->setCurrentIndex(box->count() - 1);
    }
    return box;
}

// Only the exact text "1" ticks the box; an empty or any other value leaves it clear.
QCheckBox *TevdigiSetup::check(const char *name, const QString &caption, const QString &value)
{
    auto *box = new QCheckBox(caption, this);
    box->setObjectName(QLatin1String(name));
    box->setChecked(value == u"1");
    return box;
}

// Each radio button's id is its position, and its object name is the group name plus that
// position, such as "Channel2". A stored value outside the range checks nothing, so checkedId()
// returns -1; apply allows for this.
QButtonGroup *TevdigiSetup::options(const char *name, const QStringList &captions, int value, QGroupBox *into)
{
    auto *group = new QButtonGroup(this);
    group->setObjectName(QLatin1String(name));
    // Installs the layout on the group box, so the box must not have a layout yet.
    auto *row = new QVBoxLayout(into);
    for (int i = 0; i < captions.size(); ++i) {
        auto *b = new QRadioButton(captions[i], into);
        b->setObjectName(QLatin1String(name) + QString::number(i));
        group->addButton(b, i);
        row->addWidget(b);
    }
    if (QAbstractButton *b = group->button(value))
        b->setChecked(true);
    return group;
}

// Only frames made here, plus the widgets buildModemTab adds to m_hideable, are shown again by
// showFor.
QGroupBox *TevdigiSetup::frame(const char *name, const QString &title)
{
    auto *g = new QGroupBox(title, this);
    g->setObjectName(QLatin1String(name));
    m_hideable.push_back(g);
    return g;
}

// m_modemAtOpening must be read before buildModemTab, because options() selects it there. MMTTY's
// window stays hidden until closeEvent shows it again.
TevdigiSetup::TevdigiSetup(StationWindows &ui, QWidget *parent)
    : QWidget(parent, Qt::Window), m_ui(ui), m_station(ui.station), m_tabs(new QTabWidget(this))
{
    setObjectName(QStringLiteral("TevdigiSetup"));
    const Profile &p = m_station.profile;
    setWindowTitle(p.read(keys::temp::TITLESO2R) + QStringLiteral("Tevdigi Setup"));
    m_modemAtOpening = p.read(keys::tevdigi::DIGIMODUL).toInt();
    MMTTYSichtbar(m_ui, false);

    m_tabs->addTab(buildModemTab(), QStringLiteral("Modem"));
    m_tabs->addTab(buildPttTab(), QStringLiteral("PTT"));
    m_tabs->addTab(buildOptionsTab(), QStringLiteral("Options"));
    m_tabs->addTab(buildColourTab(), QStringLiteral("Colors"));
    // Tab 1 is PTT. Each visit reruns trxPortClicked, which sets the port list from the Use TRX
    // box and the profile, replacing a port picked there but not yet applied.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 1)
            trxPortClicked();
    });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addLayout(buildDialogButtons());

    // With the terminal open, its running modem decides the frames. This can differ from the
    // stored one after an Apply that changed the modem, because a new modem takes effect only at
    // the terminal's next opening.
    const auto *terminal = qobject_cast<Tevdigi *>(m_ui.windows.window(u"Tevdigi"));
    showFor(terminal ? terminal->session().modemKind() : m_modemAtOpening);
}

// Unlike frame(), wraps an existing widget in a group box with its own layout.
QGroupBox *TevdigiSetup::framed(const char *name, const QString &title, QWidget *w)
{
    QGroupBox *g = frame(name, title);
    (new QVBoxLayout(g))->addWidget(w);
    return g;
}

// The modem tab: which modem, and its serial port or sound card.
QWidget *TevdigiSetup::buildModemTab()
{
    const Profile &p = m_station.profile;
    auto *modemFrame = new QGroupBox(QStringLiteral("Modem"), this);
    m_modem = options("DigiModul", {QStringLiteral("MMTTY"), QStringLiteral("MMVARI"), QStringLiteral("SCS PTC.... Modem"),
                                    QStringLiteral("fldigi")},
                      m_modemAtOpening, modemFrame);
    // The frames follow a click on a modem option at once, before anything is written.
    connect(m_modem, &QButtonGroup::idClicked, this, &TevdigiSetup::showFor);
    m_plugIn = check("MMTTYPlugIn", QStringLiteral("MMTTY as PlugIn"), p.readText(keys::tevdigi::MMTTYPLUGIN));
    m_mmttySetup = new QPushButton(QStringLiteral("MMTTY Setup"), this);
    m_mmttySetup->setObjectName(QStringLiteral("MMTTYSetup"));
    connect(m_mmttySetup, &QPushButton::clicked, this, [this] { MMTTYSichtbar(m_ui, true); });
    // These two widgets are hidden by name for every modem except MMTTY, so they join m_hideable
    // without a frame.
    m_hideable.insert(m_hideable.end(), {m_plugIn, m_mmttySetup});

    QGroupBox *serial = frame("ModemComPortFrame", QStringLiteral("Modem Com Port"));
    m_serialForm = new SettingsForm(p, QString::fromUtf16(keys::tevdigi::MODEM_PORT.section),
                                    serialPortRows(comPortNames(15), keys::tevdigi::MODEM_PORT.file, "Modem"), serial);
    (new QVBoxLayout(serial))->addWidget(m_serialForm);

    // Editable lists: a value not offered can be typed, and apply writes the trimmed text.
    m_markFreq = list("MarkFreq", {"915", "1000", "1170", "1200", "1275", "1445", "1500", "1750", "2000", "2125", "2210"},
                      p.read(keys::tevdigi::MARKFREQ), true);
    m_shift = list("Shift", {"23", "85", "160", "170", "182", "200", "240", "350", "425"}, p.read(keys::tevdigi::SHIFT), true);
    m_deviceId = list("DeviceID", {"-1", "0", "1", "2", "3"}, p.read(keys::tevdigi::DEVICEID), true);
    m_outputLevel = new QSlider(Qt::Horizontal, this);
    m_outputLevel->setObjectName(QStringLiteral("DigitalOutputLevel"));
    // The stored level is read with toInt, so text that is not a number gives 0, and QSlider
    // clamps any number to the 0–32767 range.
    m_outputLevel->setRange(0, 32767);
    m_outputLevel->setValue(p.read(keys::tevdigi::DIGITALOUTPUTLEVEL).toInt());
    QGroupBox *channel = frame("ChannelFrame", QStringLiteral("Input Channel"));
    m_channel = options("Channel", {QStringLiteral("Mono"), QStringLiteral("Left"), QStringLiteral("Right")},
                        p.read(keys::tevdigi::CHANNEL).toInt(), channel);
    QGroupBox *fldigi = frame("FldigiFrame", QStringLiteral("fldigi (XML-RPC on this computer)"));
    m_fldigiHost = new QLineEdit(p.read(keys::tevdigi::FLDIGI_HOST), this);
    m_fldigiHost->setObjectName(QStringLiteral("FldigiHost"));
    m_fldigiPort = new QLineEdit(p.readText(keys::tevdigi::FLDIGI_PORT), this);
    m_fldigiPort->setObjectName(QStringLiteral("FldigiPort"));
    // The validator allows only whole numbers up to 65535 to be typed; apply writes the trimmed
    // text as it stands.
    m_fldigiPort->setValidator(new QIntValidator(1, 65535, m_fldigiPort));
    auto *fldigiForm = new QFormLayout(fldigi);
    fldigiForm->addRow(QStringLiteral("Host:"), m_fldigiHost);
    fldigiForm->addRow(QStringLiteral("Port:"), m_fldigiPort);

    auto *modemTab = new QWidget(this);
    auto *modemGrid = new QHBoxLayout(modemTab);
    auto *left = new QVBoxLayout;
    left->addWidget(modemFrame);
    left->addWidget(m_plugIn);
    left->addWidget(m_mmttySetup);
    left->addWidget(fldigi);
    left->addStretch();
    auto *right = new QVBoxLayout;
    right->addWidget(serial);
    right->addWidget(framed("MarkFreqFrame", QStringLiteral("Mark Freq. (Hz)"), m_markFreq));
    right->addWidget(framed("ShiftFrame", QStringLiteral("RTTY Shift (Hz)"), m_shift));
    right->addWidget(framed("DeviceIDFrame", QStringLiteral("Device ID"), m_deviceId));
    right->addWidget(channel);
    right->addWidget(framed("OutputLevelFrame", QStringLiteral("Digital Output Level"), m_outputLevel));
    right->addStretch();
    modemGrid->addLayout(left);
    modemGrid->addLayout(right);
    return modemTab;
}

// The PTT tab (index 1).
QWidget *TevdigiSetup::buildPttTab()
{
    const Profile &p = m_station.profile;
    // Kept so that apply writes the keyer's port only when it was really changed.
    m_pttPortAtOpening = p.read(keys::cwptt::PORTNUMBER);
    m_pttPort = list("COMPort", comPortNames(12), m_pttPortAtOpening);
    QGroupBox *pttLine = frame("PTTLineFrame", QStringLiteral("PTT Line"));
    m_pttLine = options("PTTLine", {QStringLiteral("RTS-Line"), QStringLiteral("DTR-Line")}, p.read(keys::tevdigi::PTTLINE).toInt(),
                        pttLine);
    m_useTrxPort = check("UseTRXComPort", QStringLiteral("Use TRX-COM Port"), p.read(keys::tevdigi::PTTWITHTRXCOM));
    m_trxSetup = new QPushButton(QStringLiteral("Setup TRX Com Port"), this);
    m_trxSetup->setObjectName(QStringLiteral("SetupTRXComPort"));
    connect(m_useTrxPort, &QCheckBox::clicked, this, &TevdigiSetup::trxPortClicked);
    connect(m_trxSetup, &QPushButton::clicked, this, [this] { m_ui.windows.open(u"TRXSetup"); });
    auto *pttTab = new QWidget(this);
    auto *pttLayout = new QVBoxLayout(pttTab);
    pttLayout->addWidget(framed("PTTPortFrame", QStringLiteral("PTT COM-Port"), m_pttPort));
    pttLayout->addWidget(pttLine);
    pttLayout->addWidget(m_useTrxPort);
    pttLayout->addWidget(m_trxSetup);
    pttLayout->addStretch();
    // Only the setup button follows the box now. The port list and the line options follow it when
    // the PTT tab is shown or the box is clicked.
    m_trxSetup->setEnabled(m_useTrxPort->isChecked());
    return pttTab;
}

// The terminal's options.
QWidget *TevdigiSetup::buildOptionsTab()
{
    const Profile &p = m_station.profile;
    namespace k = keys::tevdigi;
    // Each row is a check box named by its first argument; ticked() later reads these same names.
    auto tick = [](const char *name, const char *caption, const TextKey &key) {
        return FormRow{.kind = FormRow::Tick, .name = name, .caption = 0, .key = key, .label = QString::fromUtf8(caption)};
    };
    m_optionsForm = new SettingsForm(p, QString(),
                                     {tick("RufzeichenUebernehmen", "Take over with \"DE\" detected calls", k::CALLTAKEOVER),
                                      tick("DigiMasterCallCheck", "Call check with Master.cal file", k::MASTERCALLCHECK),
                                      tick("DigiAutoReport", "Automatic contest exchange detection", k::AUTOREPORTDETECTION),
                                      tick("EmpfangenenTextSpeichern", "Write received text on hard disk", k::SAVERECEIVEDTEXT),
                                      tick("ShowFKeys", "Show Function Keys", k::SHOWFKEYS)},
                                     this);
    auto *height = new QGroupBox(QStringLiteral("Button Height"), this);
    m_buttonHeight = options("ButtonHight", {QStringLiteral("Small"), QStringLiteral("Normal"), QStringLiteral("Big")},
                             p.read(keys::tevdigi::BUTTOHEIGHT).toInt(), height);
    // Twenty choices, F1–F10 then SF1–SF10, offered to each keypad key.
    QStringList fKeys;
    for (const char *prefix : {"F", "SF"})
        for (int n = 1; n <= 10; ++n)
            fKeys << QLatin1String(prefix) + QString::number(n);
    auto *keypad = new QGroupBox(QStringLiteral("Num-Bloc Keys"), this);
    std::vector<FormRow> keypadRows;
    // One widget name per keypad key, indexed in step with NUMBLOCKKEYS, so that list may hold at
    // most four keys.
    const char *keypadNames[] = {"INS", "Plus", "Minus", "DEL"};
    for (std::size_t i = 0; i < k::NUMBLOCKKEYS.size(); ++i) {
        const TextKey &key = k::NUMBLOCKKEYS[i];
        keypadRows.push_back({.kind = FormRow::Choose, .name = keypadNames[i], .caption = 0, .key = key, .items = fKeys,
                              .label = QString::fromUtf16(key.name) + u':'});
    }
    m_keypadForm = new SettingsForm(p, QString(), std::move(keypadRows), keypad);
    (new QVBoxLayout(keypad))->addWidget(m_keypadForm);
    m_buttonFont = new QPushButton(QStringLiteral("Set Button Font Size"), this);
    m_buttonFont->setObjectName(QStringLiteral("ButtonFontSize"));
    // The button's own font holds the chosen button font until apply writes it with
    // writeButtonFont.
    m_buttonFont->setFont(digital::buttonFont(p));
    connect(m_buttonFont, &QPushButton::clicked, this, [this] {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, m_buttonFont->font(), this);
        if (ok)
            setButtonFont(f);
    });
    auto *optionsTab = new QWidget(this);
    auto *optionsLayout = new QVBoxLayout(optionsTab);
    for (QWidget *w : std::initializer_list<QWidget *>{m_optionsForm, height, keypad, m_buttonFont})
        optionsLayout->addWidget(w);
    optionsLayout->addStretch();
    return optionsTab;
}

// The styles of detected callsigns and of sent text.
QWidget *TevdigiSetup::buildColourTab()
{
    auto *colourTab = new QWidget(this);
    auto *colourLayout = new QVBoxLayout(colourTab);
    auto *detected = new QGroupBox(QStringLiteral("Detected Callsign"), this);
    auto *detectedLayout = new QVBoxLayout(detected);
    auto *sent = new QGroupBox(QStringLiteral("Send Text"), this);
    auto *sentLayout = new QVBoxLayout(sent);
    // Each preview is read-only; a mouse press on it is caught by eventFilter to open the font and
    // colour dialogs.
    for (std::size_t i = 0; i < kStyles.size(); ++i) {
        auto *preview = new QLineEdit(QLatin1String(kStyleDefaults[i].caption), this);
        preview->setObjectName(QLatin1String(kStyles[i]));
        preview->setReadOnly(true);
        preview->setToolTip(QStringLiteral("Click to choose font and colour"));
        preview->installEventFilter(this);
        m_previews[i] = preview;
        (i + 1 < kStyles.size() ? detectedLayout : sentLayout)->addWidget(preview);
        stylePreview(int(i));
    }
    colourLayout->addWidget(detected);
    colourLayout->addWidget(sent);
    colourLayout->addStretch();
    return colourTab;
}

// OK, Apply and Cancel.
QHBoxLayout *TevdigiSetup::buildDialogButtons()
{
    const Profile &p = m_station.profile;
    // Captions come from the language file's TEXT section, falling back to "NT 19" and similar
    // when a number is missing.
    auto text = [&p](int n) { return Language_Text(p, u"TEXT", QString::number(n), QStringLiteral("NT %1").arg(n)); };
    auto *ok = new QPushButton(text(19), this);
    ok->setObjectName(QStringLiteral("OK"));
    auto *applyButton = new QPushButton(text(338), this);
    applyButton->setObjectName(QStringLiteral("Apply"));
    auto *cancel = new QPushButton(text(20), this);
    cancel->setObjectName(QStringLiteral("Cancel"));
    // OK applies first, then closes, so closeEvent runs after the profile is written.
    connect(ok, &QPushButton::clicked, this, [this] {
        apply();
        close();
    });
    connect(applyButton, &QPushButton::clicked, this, &TevdigiSetup::apply);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {ok, applyButton, cancel})
        buttons->addWidget(b);
    return buttons;
}

// Everything hideable is shown first, so that switching from MMTTY to MMVARI brings back the
// frames MMTTY hid before the new modem's frames are hidden.
void TevdigiSetup::showFor(int modem)
{
    for (QWidget *w : m_hideable)
        w->show();
    for (const HiddenFor &h : kHidden)
        if (h.modem == modem)
            for (const char *name : h.frames)
                if (auto *w = findChild<QWidget *>(QLatin1String(name)))
                    w->hide();
}

// With the transceiver's port ticked, the PTT port shows NONE and the port and line choices are
// disabled. Unticking restores the port stored in the profile, not the last one picked.
void TevdigiSetup::trxPortClicked()
{
    const bool trx = m_useTrxPort->isChecked();
    m_pttPort->setCurrentText(trx ? QStringLiteral("NONE") : m_station.profile.read(keys::cwptt::PORTNUMBER));
    m_pttPort->setEnabled(!trx);
    for (QAbstractButton *b : m_pttLine->buttons())
        b->setEnabled(!trx);
    m_trxSetup->setEnabled(trx);
}

// The name must be one of the Tick rows given in buildOptionsTab, because the field is cast to a
// check box without a check.
bool TevdigiSetup::ticked(const char *name) const
{
    return static_cast<QCheckBox *>(m_optionsForm->field(name))->isChecked();
}

// Reads the COLOR keys named by the stem, a dash and the style, such as FORECOLOR-ColorDupe. A
// missing size falls back to the received view's FONTSIZE and then 14, and any size is kept at
// least 1. Bold defaults on, while italic, strike and colour fall back to kStyleDefaults. The
// background is the received view's BACKCOLOR, so the preview looks like the received text.
void TevdigiSetup::stylePreview(int style)
{
    const Profile &p = m_station.profile;
    const StyleDefault &d = kStyleDefaults[std::size_t(style)];
    const QString suffix = u'-' + QLatin1String(kStyles[std::size_t(style)]);
    auto key = [&](const char *stem, const QString &fallback) {
        return p.readFile(kTevdigiIni, u"COLOR", QLatin1String(stem) + suffix, fallback);
    };
    QFont f(key("FONTNAME", QStringLiteral("Arial")));
    f.setPointSize(std::max(1, key("FONTSIZE", p.readFile(kTevdigiIni, u"RXWINDOWFONT", u"FONTSIZE", u"14")).toInt()));
    f.setBold(key("BOLD", QStringLiteral("1")) == u"1");
    f.setItalic(key("ITALIC", flag(d.italic)) == u"1");
    f.setStrikeOut(key("STRIKE", flag(d.strike)) == u"1");
    f.setUnderline(key("UNDERLINE", QStringLiteral("0")) == u"1");
    QLineEdit *preview = m_previews[std::size_t(style)];
    preview->setFont(f);
    QPalette pal = preview->palette();
    pal.setColor(QPalette::Text, digital::windowsColour(key("FORECOLOR", QString::number(d.colour)).toInt()));
    pal.setColor(QPalette::Base, digital::windowsColour(p.readFile(kTevdigiIni, u"RXWINDOWFONT", u"BACKCOLOR", u"16777215").toInt()));
    preview->setPalette(pal);
}

// The keys are written straight to the profile, not at Apply, so Cancel does not undo them. The
// preview is then rebuilt from the stored keys.
void TevdigiSetup::setStyle(int style, const QFont &font, const QColor &colour)
{
    digital::writeFontKeys(m_station.profile, QStringLiteral("COLOR"), u'-' + QLatin1String(kStyles[std::size_t(style)]),
                           QStringLiteral("FORECOLOR"), font, colour);
    stylePreview(style);
}

// A cancelled colour dialog returns an invalid colour; the chosen font is still written, with the
// current text colour.
void TevdigiSetup::pickStyle(int style)
{
    QLineEdit *preview = m_previews[std::size_t(style)];
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, preview->font(), this);
    if (!ok)
        return;   // cancelled: nothing changes
    const QColor colour = QColorDialog::getColor(preview->palette().color(QPalette::Text), this);
    setStyle(style, font, colour.isValid() ? colour : preview->palette().color(QPalette::Text));
}

// Rounds to whole points, so 10.6 becomes 11. A font set in pixels gives a pointSizeF of -1 and is
// kept at 1.
void TevdigiSetup::setButtonFont(const QFont &font)
{
    QFont f = font;
    f.setPointSize(std::max(1, int(std::lround(font.pointSizeF()))));
    m_buttonFont->setFont(f);
}

// The press is consumed, so the read-only preview gets no cursor or focus from it.
bool TevdigiSetup::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress)
        for (std::size_t i = 0; i < m_previews.size(); ++i)
            if (watched == m_previews[i]) {
                pickStyle(int(i));
                return true;
            }
    return QWidget::eventFilter(watched, event);
}

void TevdigiSetup::apply()
{
    const Profile &p = m_station.profile;
    const bool trxPort = m_useTrxPort->isChecked();
    // -1 means no option was checked (see options()), so the modem stored at opening is written
    // back.
    const int modem = m_modem->checkedId() < 0 ? m_modemAtOpening : m_modem->checkedId();
    // Likewise, an unchecked height becomes class 0.
    const QString heightClass = QString::number(std::max(0, m_buttonHeight->checkedId()));
    auto text = [](QComboBox *box) { return box->currentText().trimmed(); };
    namespace k = keys::tevdigi;
    p.write(k::DIGIMODUL, QString::number(modem));
    p.write(k::MMTTYPLUGIN, flag(m_plugIn->isChecked()));
    p.write(k::PTTWITHTRXCOM, flag(trxPort));
    m_serialForm->apply();
    p.write(k::SHIFT, text(m_shift));
    p.write(k::MARKFREQ, text(m_markFreq));
    p.write(k::DEVICEID, text(m_deviceId));
    p.write(k::DIGITALOUTPUTLEVEL, QString::number(m_outputLevel->value()));
    p.write(k::PTTLINE, QString::number(std::max(0, m_pttLine->checkedId())));
    p.write(k::CHANNEL, QString::number(std::max(0, m_channel->checkedId())));
    m_optionsForm->apply();
    m_keypadForm->apply();
    p.write(k::BUTTOHEIGHT, heightClass);
    p.write(k::FLDIGI_HOST, m_fldigiHost->text().trimmed());
    p.write(k::FLDIGI_PORT, m_fldigiPort->text().trimmed());
    // The keyer keys the transmitter on the same port: it is written only
    // when chosen here, never emptied because the transceiver's port keys.
    if (!trxPort && text(m_pttPort) != m_pttPortAtOpening) {
        p.write(keys::cwptt::PORTNUMBER, text(m_pttPort));
        // Updated so that a second Apply with the same port does not write it again.
        m_pttPortAtOpening = text(m_pttPort);
    }
    digital::writeButtonFont(p, m_buttonFont->font());

    // With the terminal closed, the profile alone carries the settings to its next opening.
    auto *terminal = qobject_cast<Tevdigi *>(m_ui.windows.window(u"Tevdigi"));
    if (!terminal)
        return;
    terminal->session().setHeldSettings(ticked("RufzeichenUebernehmen"), ticked("DigiMasterCallCheck"), ticked("DigiAutoReport"),
                                        ticked("EmpfangenenTextSpeichern"));
    terminal->applyButtonLook(m_buttonFont->font(), heightClass, ticked("ShowFKeys"));
    // m_modemAtOpening is never updated, so every Apply after a modem change shows the message
    // again. With the same modem, the terminal gets the port text as shown, which is NONE when the
    // transceiver's port keys.
    if (modem != m_modemAtOpening)
        Dialog::showMessage(terminal, Language_Text(p, u"TEXT", u"22", u"NT 22"));   // at the next opening
    else
        terminal->modemSettingsChanged(text(m_pttPort));
}

// Closes the window registered as MS and shows MMTTY's window again, undoing the constructor's
// hide.
void TevdigiSetup::closeEvent(QCloseEvent *event)
{
    m_ui.windows.close(u"MS");
    MMTTYSichtbar(m_ui, true);
    event->accept();
}

} // namespace tev
