/*
 * Builds the setup window of the multiplier window: a settings form with a pick list for the time
 * limit and a tick for the spot details, both bound to profile keys, plus OK and Cancel buttons.
 * OK applies the form and closes; Cancel closes without applying; both then bring the host to the
 * front.
 */
#include "sidecar/bandmap/ui/multiwinsetup.h"

#include "common/keys/multiwin.h"
#include "common/platform/host.h"
#include "common/profile.h"
#include "common/ui/settingsform.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace tev {

MultiWinSetup::MultiWinSetup(const Profile &profile, QWidget *parent) : QWidget(parent, Qt::Window), m_profile(profile)
{
    setObjectName(QStringLiteral("MultiWinSetup"));
    setWindowTitle(QStringLiteral("Multi Window Setup"));
    // The pick list offers 5 to 120 minutes in steps of 5, which makes 24 entries.
    QStringList minutes;
    for (int m = 5; m <= 120; m += 5)
        minutes << QString::number(m);
    namespace k = keys::multiwin;
    m_form = new SettingsForm(profile, QString::fromUtf16(k::TIMELIMIT.section),   // both in SETUP
                              {{FormRow::Pick, "AnzeigeZeit", 332, fieldOf(k::TIMELIMIT), minutes, 10, 500},
                               {FormRow::Tick, "SpotInfo", 359, fieldOf(k::SPOTINFO), {}, 0, 0, true}},
                              this);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKBtn"));
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    connect(ok, &QPushButton::clicked, this, &MultiWinSetup::accept);
    // Cancel discards the edits, because only accept() calls apply().
    connect(cancel, &QPushButton::clicked, this, [this] {
        close();
        Host_To_Front(m_profile);
    });
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_form);
    layout->addLayout(buttons);
}

void MultiWinSetup::accept()
{
    m_form->apply();
    close();
    Host_To_Front(m_profile);
}

// Closing is always allowed. Closing from the title bar neither applies the form nor brings the
// host forward.
void MultiWinSetup::closeEvent(QCloseEvent *event) { event->accept(); }

} // namespace tev
