/*
 * Builds the transceiver setup window from two SettingsForms over the TRX section of the station's
 * profile: the port and radio lists on the left and the tick boxes on the right. It then fetches
 * each control from its form by object name. setupEnabling decides from the control tick and the
 * chosen type which controls may be used, and updateEnabling applies that on every change and
 * every 500 ms. Apply writes both forms and, when a link exists, starts it again; OK applies and
 * closes, and Cancel only closes. The constructor and closeEvent bracket the window with
 * MMTTYSichtbar false and true.
 */
#include "sidecar/trx/ui/trxsetup.h"

#include "common/keys/network.h"
#include "common/keys/sams.h"
#include "common/keys/trx.h"
#include "common/language.h"
#include "common/profile.h"
#include "common/ui/settingsform.h"
#include "sidecar/core/stationwindows.h"
#include "sidecar/trx/link/trxlink.h"
#include "sidecar/trx/radio.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tev {

namespace {

// Rates offered for the PTC<->TRX Baud row.
const QStringList kBauds{"110", "300", "1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"};
// States offered for both the RTS and the DTR row.
const QStringList kLines{"NONE", "PTT", "ALWAYS ON", "ALWAYS OFF"};

// Looks up a language text under TEXT by its number, passing "NT n" filled with the same number,
// e.g. "NT 19" for 19.
QString text(const Station &s, int number)
{
    return Language_Text(s.profile, u"TEXT", QString::number(number), QStringLiteral("NT %1").arg(number));
}

} // namespace

// With control off, every flag is false. With it on, port, type, poll, transverters and handshake
// are true, and address is true only for types containing ICOM. The PTC-II case splits the rest:
// for a type containing "on PTC-II", ptc is true and modeRead, RTS, DTR and SAMS are false,
// otherwise the reverse. filter depends on trx::filterCapable alone.
SetupEnabling setupEnabling(bool on, QStringView type)
{
    const bool ptc = type.contains(u"on PTC-II");
    SetupEnabling e{};
    e.port = e.type = e.poll = e.transverters = e.handshake = on;
    e.address = on && type.contains(u"ICOM");
    e.ptc = on && ptc;
    e.modeRead = e.rts = e.dtr = e.sams = on && !ptc;
    e.filter = on && trx::filterCapable(type);
    return e;
}

TrxSetup::TrxSetup(StationWindows &ui, QWidget *parent) : QWidget(parent, Qt::Window), m_ui(ui), m_station(ui.station)
{
    setObjectName(QStringLiteral("TRXSetup"));
    setWindowTitle(ui.station.host.titlePrefix + text(m_station, 218));
    // Must run before the layout and updateEnabling below, which use the forms and the control
    // pointers it sets.
    createFields();
    auto *hint = new QLabel(text(m_station, 22), this);
    hint->setObjectName(QStringLiteral("Hinweis"));
    hint->setTextFormat(Qt::PlainText);
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("background: #ffff99; padding: 4px;"));

    QHBoxLayout *buttons = buildButtons();

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(m_lists);
    top->addWidget(m_switches, 0, Qt::AlignTop);
    layout->addLayout(top);
    layout->addWidget(hint);
    layout->addLayout(buttons);

    connect(&m_enablingTimer, &QTimer::timeout, this, &TrxSetup::updateEnabling);
    // The 500 ms repeat keeps the enabling current even without a change signal; the direct call
    // sets it before the first show.
    m_enablingTimer.start(500);
    updateEnabling();
    MMTTYSichtbar(m_ui, false);
}

// The fields, each showing its setting: the port and the radio's lists on
// the left, the switches on the right.
void TrxSetup::createFields()
{
    const Profile &p = m_station.profile;
    QStringList types;
    for (const char *t : trx::kRadioTypes)
        types << QLatin1String(t);
    QStringList polls;
    for (int i = 1; i <= 10; ++i)
        polls << QString::number(i);
    namespace k = keys::trx;
    // The serial rows come first; box() below expects them under the names COMPort, BaudRate,
    // DataBits, Parity and StopBits.
    std::vector<FormRow> lists = serialPortRows(comPortNames(15));
    lists.insert(lists.end(), {
        {.kind = FormRow::Choose, .name = "Handshake", .caption = 0, .key = k::HANDSHAKE, .items = {"OFF", "XON/XOFF", "CTS"}, .label = "Handshake:"},
        {.kind = FormRow::Choose, .name = "TRXType", .caption = 0, .key = k::TYPE, .items = types, .label = "Transceiver:"},
        {.kind = FormRow::Line, .name = "ICOMAdresse", .caption = 0, .key = k::ICOMADDRESS, .label = "ICOM Address:", .suffix = "HEX"},
        {.kind = FormRow::Choose, .name = "PTCTRXBaud", .caption = 0, .key = k::PTC_TRX_BAUD, .items = kBauds, .label = "PTC<->TRX Baud:"},
        {.kind = FormRow::Choose, .name = "PollRate", .caption = 0, .key = k::POLLRATE, .items = polls, .label = "Poll Rate:"},
        {.kind = FormRow::Choose, .name = "RTS", .caption = 0, .key = k::TRXRTS, .items = kLines, .label = "RTS-Line, Pin 7 :"},
        {.kind = FormRow::Choose, .name = "DTR", .caption = 0, .key = k::TRXDTR, .items = kLines, .label = "DTR-Line, Pin 4 :"},
    });
    // Tick rows carry a caption number, or 0 with an explicit label, as for SAMS, rigctld and
    // broadcast.
    auto tick = [](const char *name, int caption, const FormKey &key, const QString &label = {}) {
        return FormRow{.kind = FormRow::Tick, .name = name, .caption = caption, .key = key, .anyNumber = true, .label = label};
    };
    // The rigctld and broadcast labels read address and port once, when the window is built;
    // changing them later does not update an open window.
    const std::vector<FormRow> switches{
        tick("TRXSteuerungEin", 214, k::TRXENABLED),
        tick("TRXModeLesen", 217, k::TRXMODEREAD),
        tick("TRXTransverter2", 346, k::TRXTRANSVERTER2),
        tick("TRXTransverter70", 347, k::TRXTRANSVERTER70),
        tick("FilterSetup", 360, k::TRXFILTERSETUP),
        tick("SAMSonoff", 0, keys::sams::SAMS, QStringLiteral("SAMS Antenna Tuner")),
        tick("RigctldOn", 0, keys::rigctld::ENABLED,
             QStringLiteral("Share the radio with other programs (rigctld, %1:%2)")
                 .arg(p.read(keys::rigctld::ADDRESS))
                 .arg(p.read(keys::rigctld::PORT))),
        tick("BroadcastOn", 0, keys::broadcast::ENABLED,
             QStringLiteral("Tell the station's tools the radio and the spots (UDP XML, %1:%2)")
                 .arg(p.read(keys::broadcast::ADDRESS))
                 .arg(p.read(keys::broadcast::PORT))),
    };
    const QString section = QString::fromUtf16(k::SECTION);
    m_lists = new SettingsForm(p, section, std::move(lists), this, QStringLiteral("NT %1"));
    m_switches = new SettingsForm(p, section, switches, this, QStringLiteral("NT %1"));
    // The casts assume Choose rows give combo boxes and Tick rows give check boxes; ICOMAdresse is
    // a Line row, so it is kept as a plain QWidget.
    auto box = [this](const char *name) { return static_cast<QComboBox *>(m_lists->field(name)); };
    auto check = [this](const char *name) { return static_cast<QCheckBox *>(m_switches->field(name)); };
    m_port = box("COMPort");
    m_baud = box("BaudRate");
    m_dataBits = box("DataBits");
    m_parity = box("Parity");
    m_stopBits = box("StopBits");
    m_handshake = box("Handshake");
    m_type = box("TRXType");
    m_icomAddress = m_lists->field("ICOMAdresse");
    m_ptcBaud = box("PTCTRXBaud");
    m_pollRate = box("PollRate");
    m_rts = box("RTS");
    m_dtr = box("DTR");
    m_controlOn = check("TRXSteuerungEin");
    m_modeRead = check("TRXModeLesen");
    m_transverter2 = check("TRXTransverter2");
    m_transverter70 = check("TRXTransverter70");
    m_filterSetup = check("FilterSetup");
    m_sams = check("SAMSonoff");
    // Every choice can change what may be used.
    for (QComboBox *b : {m_port, m_baud, m_dataBits, m_parity, m_stopBits, m_handshake, m_type, m_ptcBaud, m_pollRate, m_rts, m_dtr})
        connect(b, &QComboBox::currentTextChanged, this, &TrxSetup::updateEnabling);
    // Ticks change the enabling too, and toggling a transverter box runs the exclusivity rule in
    // updateEnabling.
    for (QCheckBox *c : {m_controlOn, m_modeRead, m_transverter2, m_transverter70, m_filterSetup, m_sams})
        connect(c, &QCheckBox::toggled, this, &TrxSetup::updateEnabling);
}

// OK, Apply, Cancel and the SAMS tuner's setup.
QHBoxLayout *TrxSetup::buildButtons()
{
    auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    QPushButton *ok = button("OKBtn", text(m_station, 19));
    QPushButton *applyButton = button("Uebernehmen", text(m_station, 338));
    QPushButton *cancel = button("CancelBtn", text(m_station, 20));
    QPushButton *samsSetup = button("btnSAMSSetup", QStringLiteral("SAMS Setup"));
    // OK writes before closing; Cancel below closes without writing, leaving edits unsaved.
    connect(ok, &QPushButton::clicked, this, [this] { apply(); close(); });
    connect(applyButton, &QPushButton::clicked, this, &TrxSetup::apply);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    // Opens the separately registered SAMSSetup window; this window stays open.
    connect(samsSetup, &QPushButton::clicked, this, [this] { m_ui.windows.open(u"SAMSSetup"); });
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {ok, applyButton, cancel, samsSetup})
        buttons->addWidget(b);
    return buttons;
}

void TrxSetup::updateEnabling()
{
    // Reads the controls, not the profile, so the enabling follows edits not yet applied.
    const SetupEnabling e = setupEnabling(m_controlOn->isChecked(), m_type->currentText());
    for (QWidget *w : {static_cast<QWidget *>(m_port), static_cast<QWidget *>(m_baud), static_cast<QWidget *>(m_dataBits),
                       static_cast<QWidget *>(m_parity), static_cast<QWidget *>(m_stopBits)})
        w->setEnabled(e.port);
    m_type->setEnabled(e.type);
    m_pollRate->setEnabled(e.poll);
    m_icomAddress->setEnabled(e.address);
    m_ptcBaud->setEnabled(e.ptc);
    m_transverter2->setEnabled(e.transverters);
    m_transverter70->setEnabled(e.transverters);
    m_modeRead->setEnabled(e.modeRead);
    m_rts->setEnabled(e.rts);
    m_dtr->setEnabled(e.dtr);
    m_handshake->setEnabled(e.handshake);
    m_filterSetup->setEnabled(e.filter);
    m_sams->setEnabled(e.sams);
    // The transverter ticks exclude each other and the 70 one wins: ticking 2 while 70 is on is
    // undone at once, and ticking 70 while 2 is on unticks 2.
    if (m_transverter2->isChecked() && m_transverter70->isChecked())
        m_transverter2->setChecked(false);
}

void TrxSetup::apply()
{
    m_lists->apply();
    m_switches->apply();
    // Without a link, only the profile is written.
    if (m_ui.trx())
        m_ui.trx()->TRX_Initialisierung();   // reads the settings again
}

void TrxSetup::closeEvent(QCloseEvent *event)
{
    // Closing also closes the MS window.
    m_ui.windows.close(u"MS");
    MMTTYSichtbar(m_ui, true);
    event->accept();
}

} // namespace tev
