#include "sidecar/bandmap/ui/multiwinsetup.h"

#include "common/keys/multiwin.h"
#include "common/language.h"
#include "common/platform/host.h"
#include "common/profile.h"
#include "sidecar/core/stationwindows.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tev {

MultiWinSetup::MultiWinSetup(StationWindows &ui, QWidget *parent)
    : QWidget(parent, Qt::Window), m_ui(ui), m_time(new QComboBox(this)), m_spotInfo(new QCheckBox(this))
{
    setObjectName(QStringLiteral("MultiWinSetup"));
    setWindowTitle(QStringLiteral("Multi Window Setup"));
    const Profile &p = ui.station.profile;
    auto text = [&](int n) { return Language_Text(p, u"TEXT", QString::number(n), QStringLiteral("No Text %1").arg(n)); };
    m_time->setObjectName(QStringLiteral("AnzeigeZeit"));
    for (int m = 5; m <= 120; m += 5)
        m_time->addItem(QString::number(m));
    m_time->setEditable(true);
    m_time->setCurrentText(p.read(keys::multiwin::TIMELIMIT));
    m_spotInfo->setObjectName(QStringLiteral("SpotInfo"));
    m_spotInfo->setText(text(359));
    m_spotInfo->setChecked(p.read(keys::multiwin::SPOTINFO).toInt() != 0);
    auto *label = new QLabel(text(332), this);
    label->setObjectName(QStringLiteral("AnzeigeZeitText"));

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKBtn"));
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    connect(ok, &QPushButton::clicked, this, &MultiWinSetup::accept);
    connect(cancel, &QPushButton::clicked, this, [this] {
        close();
        Host_To_Front(m_ui.station.profile);
    });
    auto *form = new QFormLayout;
    form->addRow(label, m_time);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_spotInfo);
    layout->addLayout(buttons);
}

void MultiWinSetup::accept()
{
    const Profile &p = m_ui.station.profile;
    const int minutes = m_time->currentText().toInt();
    p.write(keys::multiwin::TIMELIMIT, minutes < 10 || minutes > 500 ? QStringLiteral("60") : QString::number(minutes));
    p.write(keys::multiwin::SPOTINFO, m_spotInfo->isChecked() ? u"1" : u"0");
    close();
    Host_To_Front(p);
}

void MultiWinSetup::closeEvent(QCloseEvent *event) { event->accept(); }

} // namespace tev
