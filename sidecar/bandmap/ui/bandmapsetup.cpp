/*
 * A settings window for one band map: a SettingsForm bound to the profile section SETUP<number>
 * offers the CW and SSB widths, the time limit and the display ticks, with OK and Cancel below it.
 * OK writes the form and closes; Cancel only closes. Building the window hides MMTTY through the
 * callback, and every close shows it again, so the two calls always come in pairs.
 */
#include "sidecar/bandmap/ui/bandmapsetup.h"

#include "common/keys/bandmap.h"
#include "common/platform/host.h"
#include "common/profile.h"
#include "sidecar/station/station.h"

#include "common/ui/settingsform.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace tev {

namespace {

const QStringList kWidths{"5", "10", "15", "20", "25", "30", "35", "40", "50", "80", "100", "120", "160", "200", "260", "300", "400"};

// The form: widths and time limit within 10 to 500, the display choices.
std::vector<FormRow> bandMapRows()
{
    // The time-limit choices run 5, 10, 15 up to 120 minutes, 24 entries in all.
    QStringList minutes;
    for (int m = 5; m <= 120; m += 5)
        minutes << QString::number(m);
    namespace k = keys::bandmap;
    return {
        {FormRow::Pick, "BW_CW", 330, k::WIDTH_KHZ_CW, kWidths, 10, 500},
        {FormRow::Pick, "BW_SSB", 331, k::WIDTH_KHZ_SSB, kWidths, 10, 500},
        {FormRow::Pick, "AnzeigeZeit", 332, k::TIMELIMIT, minutes, 10, 500},
        {FormRow::Tick, "ShowDupe", 334, k::SHOWDUPE},
        {FormRow::Tick, "ShowMulti", 335, k::SHOWMULTI},
        {FormRow::Tick, "ShowNormal", 336, k::SHOWNORMAL},
        {FormRow::Tick, "RufzeichenUebernahme", 358, k::CALLTAKEOVERFROMBANDMAP},
        {FormRow::Tick, "SpotInfo", 359, k::SPOTINFO, {}, 0, 0, true},
    };
}

} // namespace

BandMapSetup::BandMapSetup(int number, Station &station, std::function<void(bool)> mmttyShown, QWidget *parent)
    : QWidget(parent, Qt::Window), m_station(station), m_mmttyShown(std::move(mmttyShown)),
      m_form(new SettingsForm(station.profile, QStringLiteral("SETUP%1").arg(number), bandMapRows(), this))
{
    setObjectName(QStringLiteral("BandMapSetup1"));
    // Closing by OK, by Cancel or by the frame deletes the window; the deletion is deferred, so
    // accept can still use m_station after close().
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(station.host.titlePrefix + QStringLiteral("Setup BandMap %1").arg(number));
    // This is paired with the true in closeEvent; an empty callback would make std::function throw
    // here.
    m_mmttyShown(false);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKBtn"));
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    connect(ok, &QPushButton::clicked, this, &BandMapSetup::accept);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_form);
    layout->addLayout(buttons);
}

void BandMapSetup::accept()
{
    // This is the only place the form's values are applied; Cancel goes straight to close and
    // leaves SETUP<n> as it was.
    m_form->apply();
    close();
    Host_To_Front(m_station.profile);
}

void BandMapSetup::closeEvent(QCloseEvent *event)
{
    // Every way of closing passes here, so MMTTY's window comes back whether the user pressed OK
    // or Cancel.
    m_mmttyShown(true);
    event->accept();
}

} // namespace tev
