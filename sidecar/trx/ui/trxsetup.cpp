#include "sidecar/trx/ui/trxsetup.h"

#include "common/language.h"
#include "common/profile.h"
#include "sidecar/trx/radio.h"
#include "sidecar/core/stationwindows.h"
#include "sidecar/trx/link/trxlink.h"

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
    const Profile &p = ui.station.profile;
    auto read = [&](const char16_t *key, const char16_t *fallback) { return p.read(u"TRX", key, fallback); };
    QStringList types;
    for (const char *t : trx::kRadioTypes)
        types << QLatin1String(t);
    QStringList polls;
    for (int i = 1; i <= 10; ++i)
        polls << QString::number(i);

    m_port = list("COMPort", comPorts(), read(u"PORT", u"NONE"));
    m_baud = list("BaudRate", kBauds, read(u"BAUD", u"9600"));
    m_dataBits = list("DataBits", {"6", "7", "8"}, read(u"DATENBITS", u"8"));
    m_parity = list("Parity", {"N", "E", "O", "M", "S"}, read(u"PARITY", u"N"));
    m_stopBits = list("StopBits", {"0", "1", "2"}, read(u"STOPBITS", u"1"));
    m_handshake = list("Handshake", {"OFF", "XON/XOFF", "CTS"}, read(u"HANDSHAKE", u"OFF"));
    m_type = list("TRXType", types, read(u"TYPE", u"NONE"));
    m_icomAddress = new QLineEdit(read(u"ICOMADDRESS", u"0"), this);
    m_icomAddress->setObjectName(QStringLiteral("ICOMAdresse"));
    m_ptcBaud = list("PTCTRXBaud", kBauds, read(u"PTC-TRX-BAUD", u"4800"));
    m_pollRate = list("PollRate", polls, read(u"POLLRATE", u"3"));
    m_rts = list("RTS", kLines, read(u"TRXRTS", u"NONE"));
    m_dtr = list("DTR", kLines, read(u"TRXDTR", u"NONE"));
    m_controlOn = check("TRXSteuerungEin", text(m_station, 214), p.readInt(u"TRX", u"TRXENABLED", 0));
    m_modeRead = check("TRXModeLesen", text(m_station, 217), p.readInt(u"TRX", u"TRXMODEREAD", 0));
    m_transverter2 = check("TRXTransverter2", text(m_station, 346), p.readInt(u"TRX", u"TRXTRANSVERTER2", 0));
    m_transverter70 = check("TRXTransverter70", text(m_station, 347), p.readInt(u"TRX", u"TRXTRANSVERTER70", 0));
    m_filterSetup = check("FilterSetup", text(m_station, 360), p.readInt(u"TRX", u"TRXFILTERSETUP", 0));
    m_sams = check("SAMSonoff", QStringLiteral("SAMS Antenna Tuner"), p.readInt(u"SAMS", u"SAMS", 0));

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
    auto *checks = new QVBoxLayout;
    for (QCheckBox *c : {m_controlOn, m_modeRead, m_transverter2, m_transverter70, m_filterSetup, m_sams})
        checks->addWidget(c);
    auto *hint = new QLabel(text(m_station, 22), this);
    hint->setObjectName(QStringLiteral("Hinweis"));
    hint->setTextFormat(Qt::PlainText);
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("background: #ffff99; padding: 4px;"));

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
    if (m_ui.mmttyVisible)
        m_ui.mmttyVisible(false);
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
    const std::pair<const char16_t *, QComboBox *> lists[] = {
        {u"PORT", m_port},         {u"BAUD", m_baud},         {u"DATENBITS", m_dataBits}, {u"PARITY", m_parity},
        {u"STOPBITS", m_stopBits}, {u"HANDSHAKE", m_handshake}, {u"TYPE", m_type},        {u"PTC-TRX-BAUD", m_ptcBaud},
        {u"POLLRATE", m_pollRate}, {u"TRXRTS", m_rts},        {u"TRXDTR", m_dtr}};
    for (const auto &[key, box] : lists)
        p.write(u"TRX", key, box->currentText());
    p.write(u"TRX", u"ICOMADDRESS", m_icomAddress->text());
    const std::pair<const char16_t *, QCheckBox *> checks[] = {{u"TRXENABLED", m_controlOn},
                                                               {u"TRXMODEREAD", m_modeRead},
                                                               {u"TRXTRANSVERTER2", m_transverter2},
                                                               {u"TRXTRANSVERTER70", m_transverter70},
                                                               {u"TRXFILTERSETUP", m_filterSetup}};
    for (const auto &[key, box] : checks)
        p.write(u"TRX", key, box->isChecked() ? u"1" : u"0");
    p.write(u"SAMS", u"SAMS", m_sams->isChecked() ? u"1" : u"0");
    if (m_ui.trx())
        m_ui.trx()->TRX_Initialisierung();   // reads the settings again
}

void TrxSetup::closeEvent(QCloseEvent *event)
{
    m_ui.windows.close(u"MS");
    if (m_ui.mmttyVisible)
        m_ui.mmttyVisible(true);
    event->accept();
}

} // namespace tev
