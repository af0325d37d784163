/*
 * Builds the SAMS port window: one SettingsForm of serial-port rows over the SAMS section of the
 * station's profile, set in a frame above an OK/Cancel row. The constructor calls MMTTYSichtbar
 * with false and closeEvent calls it with true, so the pair brackets the window's whole life. Only
 * accept() writes the form.
 */
#include "sidecar/trx/ui/samssetup.h"

#include "common/keys/sams.h"
#include "common/ui/dialogbuttons.h"
#include "common/ui/settingsform.h"
#include "sidecar/core/stationwindows.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QVBoxLayout>

namespace tev {

SamsSetup::SamsSetup(StationWindows &ui, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_ui(ui)
{
    setObjectName(QStringLiteral("SAMSSetup"));
    setWindowTitle(QStringLiteral("SAMS COM Setup"));
    MMTTYSichtbar(ui, false);
    auto *frame = new QGroupBox(QStringLiteral("SAMS Com Port"), this);
    m_form = new SettingsForm(ui.station.profile, QString::fromUtf16(keys::sams::SECTION), serialPortRows(comPortNames(15)), frame);
    (new QVBoxLayout(frame))->addWidget(m_form);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(okCancelRow(this, ui.station.profile, "OKBtn", "CancelBtn", [this] { accept(); }));
}

void SamsSetup::accept()
{
    // Writes the form before close(), so the values are in the profile before closeEvent runs.
    m_form->apply();
    close();
}

void SamsSetup::closeEvent(QCloseEvent *event)
{
    MMTTYSichtbar(m_ui, true);
    event->accept();
}

} // namespace tev
