#include "sidecar/trx/ui/trxsetup.h"

#include "common/keys/network.h"
#include "common/keys/port.h"
#include "common/keys/sams.h"
#include "common/keys/trx.h"
#include "common/language.h"
#include "common/profile.h"
#include "sidecar/core/stationwindows.h"
#include "sidecar/trx/link/trxlink.h"
#include "sidecar/trx/radio.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tev {

namespace {

const QStringList kBauds{"110", "300", "1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"};
const QStringList kLines{"NONE", "PTT", "ALWAYS ON", "ALWAYS OFF"};

QStringList comPorts()
{
    QStringList ports{QStringLiteral("NONE")};
    for (int i = 1; i <= 15; ++i)
        ports << QStringLiteral("COM%1").arg(i);
    return ports;
}

QString text(const Station &s, int number)
{
    return Language_Text(s.profile, u"TEXT", QString::number(number), QStringLiteral("NT %1").arg(number));
}

} // namespace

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

QComboBox *TrxSetup::list(const char *name, const QStringList &entries, const QString &value)
{
    auto *box = new QComboBox(this);
    box->setObjectName(QLatin1String(name));
    box->addItems(entries);
    const int i = box->findText(value);
    if (i >= 0)
        box->setCurrentIndex(i);
    else if (!value.isEmpty()) {
        box->addItem(value);   // a value the host wrote that the list lacks stays as it is
        box->setCurrentIndex(box->count() - 1);
    }
    connect(box, &QComboBox::currentTextChanged, this, &TrxSetup::updateEnabling);
    return box;
}

QCheckBox *TrxSetup::check(const char *name, const QString &caption, int value)
{
    auto *box = new QCheckBox(caption, this);
    box->setObjectName(QLatin1String(name));
    box->setChecked(value != 0);
    connect(box, &QCheckBox::toggled, this, &TrxSetup::updateEnabling);
    return box;
}

TrxSetup::TrxSetup(StationWindows &ui, QWidget *parent) : QWidget(parent, Qt::Window), m_ui(ui), m_station(ui.station)
{
    setObjectName(QStringLiteral("TRXSetup"));
    setWindowTitle(ui.station.host.titlePrefix + text(m_station, 218));
    createFields();
    QFormLayout *form = buildForm();
    auto *checks = new QVBoxLayout;
    for (QCheckBox *c : {m_controlOn, m_modeRead, m_transverter2, m_transverter70, m_filterSetup, m_sams, m_rigctld, m_broadcast})
        checks->addWidget(c);
    auto *hint = new QLabel(text(m_station, 22), this);
    hint->setObjectName(QStringLiteral("Hinweis"));
    hint->setTextFormat(Qt::PlainText);
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("background: #ffff99; padding: 4px;"));

    QHBoxLayout *buttons = buildButtons();

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addLayout(form);
    top->addLayout(checks);
    layout->addLayout(top);
    layout->addWidget(hint);
    layout->addLayout(buttons);

    connect(&m_enablingTimer, &QTimer::timeout, this, &TrxSetup::updateEnabling);
    m_enablingTimer.start(500);
    updateEnabling();
    MMTTYSichtbar(m_ui, false);
}

// The fields, each showing its setting.
void TrxSetup::createFields()
{
    const Profile &p = m_station.profile;
    QStringList types;
    for (const char *t : trx::kRadioTypes)
        types << QLatin1String(t);
    QStringList polls;
    for (int i = 1; i <= 10; ++i)
        polls << QString::number(i);

    const QStringView section = keys::trx::SECTION;
    m_port = list("COMPort", comPorts(), p.read(section, keys::port::PORT));
    m_baud = list("BaudRate", kBauds, p.readText(section, keys::port::BAUD));
    m_dataBits = list("DataBits", {"6", "7", "8"}, p.readText(section, keys::port::DATENBITS));
    m_parity = list("Parity", {"N", "E", "O", "M", "S"}, p.read(section, keys::port::PARITY));
    m_stopBits = list("StopBits", {"0", "1", "2"}, p.readText(section, keys::port::STOPBITS));
    m_handshake = list("Handshake", {"OFF", "XON/XOFF", "CTS"}, p.read(keys::trx::HANDSHAKE));
    m_type = list("TRXType", types, p.read(keys::trx::TYPE));
    m_icomAddress = new QLineEdit(p.read(keys::trx::ICOMADDRESS), this);
    m_icomAddress->setObjectName(QStringLiteral("ICOMAdresse"));
    m_ptcBaud = list("PTCTRXBaud", kBauds, p.readText(keys::trx::PTC_TRX_BAUD));
    m_pollRate = list("PollRate", polls, p.readText(keys::trx::POLLRATE));
    m_rts = list("RTS", kLines, p.read(keys::trx::TRXRTS));
    m_dtr = list("DTR", kLines, p.read(keys::trx::TRXDTR));
    m_controlOn = check("TRXSteuerungEin", text(m_station, 214), p.read(keys::trx::TRXENABLED));
    m_modeRead = check("TRXModeLesen", text(m_station, 217), p.read(keys::trx::TRXMODEREAD));
    m_transverter2 = check("TRXTransverter2", text(m_station, 346), p.read(keys::trx::TRXTRANSVERTER2));
    m_transverter70 = check("TRXTransverter70", text(m_station, 347), p.read(keys::trx::TRXTRANSVERTER70));
    m_filterSetup = check("FilterSetup", text(m_station, 360), p.read(keys::trx::TRXFILTERSETUP));
    m_sams = check("SAMSonoff", QStringLiteral("SAMS Antenna Tuner"), p.read(keys::sams::SAMS));
    m_rigctld = check("RigctldOn",
                      QStringLiteral("Share the radio with other programs (rigctld, %1:%2)")
                          .arg(p.read(keys::rigctld::ADDRESS))
                          .arg(p.read(keys::rigctld::PORT)),
                      p.read(keys::rigctld::ENABLED));
    m_broadcast = check("BroadcastOn",
                        QStringLiteral("Tell the station's tools the radio and the spots (UDP XML, %1:%2)")
                            .arg(p.read(keys::broadcast::ADDRESS))
                            .arg(p.read(keys::broadcast::PORT)),
                        p.read(keys::broadcast::ENABLED));
}

QFormLayout *TrxSetup::buildForm()
{
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Port:"), m_port);
    form->addRow(QStringLiteral("Baud Rate:"), m_baud);
    form->addRow(QStringLiteral("Data Bits:"), m_dataBits);
    form->addRow(QStringLiteral("Parity:"), m_parity);
    form->addRow(QStringLiteral("Stop Bits:"), m_stopBits);
    form->addRow(QStringLiteral("Handshake:"), m_handshake);
    form->addRow(QStringLiteral("Transceiver:"), m_type);
    auto *address = new QHBoxLayout;
    address->addWidget(m_icomAddress);
    address->addWidget(new QLabel(QStringLiteral("HEX"), this));
    form->addRow(QStringLiteral("ICOM Address:"), address);
    form->addRow(QStringLiteral("PTC<->TRX Baud:"), m_ptcBaud);
    form->addRow(QStringLiteral("Poll Rate:"), m_pollRate);
    form->addRow(QStringLiteral("RTS-Line, Pin 7 :"), m_rts);
    form->addRow(QStringLiteral("DTR-Line, Pin 4 :"), m_dtr);
    return form;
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
    connect(ok, &QPushButton::clicked, this, [this] { apply(); close(); });
    connect(applyButton, &QPushButton::clicked, this, &TrxSetup::apply);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    connect(samsSetup, &QPushButton::clicked, this, [this] { m_ui.windows.open(u"SAMSSetup"); });
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {ok, applyButton, cancel, samsSetup})
        buttons->addWidget(b);
    return buttons;
}

void TrxSetup::updateEnabling()
{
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
    if (m_transverter2->isChecked() && m_transverter70->isChecked())
        m_transverter2->setChecked(false);
}

void TrxSetup::apply()
{
    const Profile &p = m_station.profile;
    const QStringView section = keys::trx::SECTION;
    p.write(section, keys::port::PORT, m_port->currentText());
    p.write(section, keys::port::BAUD, m_baud->currentText());
    p.write(section, keys::port::DATENBITS, m_dataBits->currentText());
    p.write(section, keys::port::PARITY, m_parity->currentText());
    p.write(section, keys::port::STOPBITS, m_stopBits->currentText());
    p.write(keys::trx::HANDSHAKE, m_handshake->currentText());
    p.write(keys::trx::TYPE, m_type->currentText());
    p.write(keys::trx::PTC_TRX_BAUD, m_ptcBaud->currentText());
    p.write(keys::trx::POLLRATE, m_pollRate->currentText());
    p.write(keys::trx::TRXRTS, m_rts->currentText());
    p.write(keys::trx::TRXDTR, m_dtr->currentText());
    p.write(keys::trx::ICOMADDRESS, m_icomAddress->text());
    const std::pair<NumberKey, QCheckBox *> checks[] = {{keys::trx::TRXENABLED, m_controlOn},
                                                        {keys::trx::TRXMODEREAD, m_modeRead},
                                                        {keys::trx::TRXTRANSVERTER2, m_transverter2},
                                                        {keys::trx::TRXTRANSVERTER70, m_transverter70},
                                                        {keys::trx::TRXFILTERSETUP, m_filterSetup}};
    for (const auto &[key, box] : checks)
        p.write(key, box->isChecked() ? u"1" : u"0");
    p.write(keys::sams::SAMS, m_sams->isChecked() ? u"1" : u"0");
    p.write(keys::rigctld::ENABLED, m_rigctld->isChecked() ? u"1" : u"0");
    p.write(keys::broadcast::ENABLED, m_broadcast->isChecked() ? u"1" : u"0");
    if (m_ui.trx())
        m_ui.trx()->TRX_Initialisierung();   // reads the settings again
}

void TrxSetup::closeEvent(QCloseEvent *event)
{
    m_ui.windows.close(u"MS");
    MMTTYSichtbar(m_ui, true);
    event->accept();
}

} // namespace tev
