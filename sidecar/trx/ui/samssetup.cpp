#include "sidecar/trx/ui/samssetup.h"

#include "common/keys/port.h"
#include "common/keys/sams.h"
#include "common/language.h"
#include "common/profile.h"
#include "common/ui/dialogbuttons.h"
#include "sidecar/core/stationwindows.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace tev {

SamsSetup::SamsSetup(StationWindows &ui, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_ui(ui), m_station(ui.station)
{
    setObjectName(QStringLiteral("SAMSSetup"));
    setWindowTitle(QStringLiteral("SAMS COM Setup"));
    MMTTYSichtbar(ui, false);
    const Profile &p = ui.station.profile;
    auto list = [this](const char *name, const QStringList &entries, const QString &value) {
        auto *box = new QComboBox(this);
        box->setObjectName(QLatin1String(name));
        box->addItems(entries);
        box->setCurrentText(value);
        if (box->currentText() != value) {
            box->addItem(value);
            box->setCurrentText(value);
        }
        return box;
    };
    QStringList ports{QStringLiteral("NONE")};
    for (int i = 1; i <= 15; ++i)
        ports << QStringLiteral("COM%1").arg(i);
    m_port = list("COMPort", ports, p.read(keys::sams::SECTION, keys::port::PORT));
    m_baud = list("BaudRate", {"110", "300", "1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"},
                  p.readText(keys::sams::SECTION, keys::port::BAUD));
    m_parity = list("Parity", {"N", "E", "O", "M", "S"}, p.read(keys::sams::SECTION, keys::port::PARITY));
    m_dataBits = list("DataBits", {"6", "7", "8"}, p.readText(keys::sams::SECTION, keys::port::DATENBITS));
    m_stopBits = list("StopBits", {"0", "1", "2"}, p.readText(keys::sams::SECTION, keys::port::STOPBITS));

    auto *frame = new QGroupBox(QStringLiteral("SAMS Com Port"), this);
    auto *form = new QFormLayout(frame);
    form->addRow(QStringLiteral("Port:"), m_port);
    form->addRow(QStringLiteral("Baud Rate:"), m_baud);
    form->addRow(QStringLiteral("Parity:"), m_parity);
    form->addRow(QStringLiteral("Data Bits:"), m_dataBits);
    form->addRow(QStringLiteral("Stop Bits:"), m_stopBits);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(okCancelRow(this, p, "OKBtn", "CancelBtn", [this] { accept(); }));
}

void SamsSetup::accept()
{
    const Profile &p = m_station.profile;
    p.write(keys::sams::SECTION, keys::port::PORT, m_port->currentText());
    p.write(keys::sams::SECTION, keys::port::BAUD, m_baud->currentText());
    p.write(keys::sams::SECTION, keys::port::DATENBITS, m_dataBits->currentText());
    p.write(keys::sams::SECTION, keys::port::PARITY, m_parity->currentText());
    p.write(keys::sams::SECTION, keys::port::STOPBITS, m_stopBits->currentText());
    close();
}

void SamsSetup::closeEvent(QCloseEvent *event)
{
    MMTTYSichtbar(m_ui, true);
    event->accept();
}

} // namespace tev
