/*
 * A small tool window with five buttons that sends the chosen receive-filter command through the
 * transceiver link. Its position is read from the profile in twips and written back there when it
 * closes. A two-second timer enables the buttons only while the link's port is open, and on its
 * second tick it selects "Filter 4" once. A command is sent only when a link exists, its port is
 * open and the profile's radio type is filter-capable.
 */
#include "sidecar/trx/ui/filtercontrol.h"

#include "common/keys/trx.h"
#include "common/profile.h"
#include "common/ui/windowplace.h"
#include "common/utilities.h"
#include "sidecar/core/stationwindows.h"
#include "sidecar/trx/link/trxlink.h"
#include "sidecar/trx/radio.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include <cmath>

namespace tev {

FilterControl::FilterControl(StationWindows &ui, QWidget *parent)
    : QWidget(parent, Qt::Tool), m_ui(ui), m_station(ui.station), m_frame(new QGroupBox(this))
{
    setObjectName(QStringLiteral("TRXFilterControl"));
    setWindowTitle(ui.station.host.titlePrefix + QStringLiteral("Filter"));
    const QString type = ui.station.profile.read(keys::trx::TYPE);
    m_frame->setTitle(type);
    auto *inner = new QVBoxLayout(m_frame);
    for (int i = 0; i < 5; ++i) {
        m_choices[std::size_t(i)] = new QRadioButton(QStringLiteral("Filter %1").arg(i + 1), m_frame);
        inner->addWidget(m_choices[std::size_t(i)]);
        // The lambda captures i by value, so each button passes its own index 0..4.
        connect(m_choices[std::size_t(i)], &QRadioButton::clicked, this, [this, i] { choose(i); });
    }
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_frame);

    // Top and left in twips; a top off the screen becomes 0.
    const double tpp = twipsPerPixel(this);
    double top = textNumber(ui.station.profile.read(keys::trx::FilterControl_TOP)) / tpp;
    const double left = textNumber(ui.station.profile.read(keys::trx::FilterControl_LEFT)) / tpp;
    const QScreen *screen = QGuiApplication::primaryScreen();
    // A top above the screen or below the primary screen's height becomes 0. The left position is
    // not checked.
    if (top < 0 || (screen && top > screen->geometry().height()))
        top = 0;
    move(int(std::lround(left)), int(std::lround(top)));

    connect(&m_timer, &QTimer::timeout, this, &FilterControl::tick);
    m_timer.start(2000);
}

void FilterControl::choose(int choice)
{
    // The button is checked even when nothing is sent, so the display shows the choice whether or
    // not the radio received it.
    m_choices[std::size_t(choice)]->setChecked(true);
    TrxLink *link = m_ui.trx();
    if (link && link->portOpen() && trx::filterCapable(m_station.profile.read(keys::trx::TYPE)))
        link->send(trx::filterCommand(choice));
}

void FilterControl::tick()
{
    m_frame->setEnabled(m_ui.trx() && m_ui.trx()->portOpen());
    // The counter keeps growing, so this fires only once, about four seconds after construction.
    if (++m_ticks == 2)
        choose(3);   // "Filter 4"
}

void FilterControl::closeEvent(QCloseEvent *event)
{
    // The position is stored only in the normal state, so a minimized or maximized window does not
    // overwrite the saved place.
    if (!isMinimized() && !isMaximized()) {
        const double tpp = twipsPerPixel(this);
        m_station.profile.write(keys::trx::FilterControl_TOP, twipsText(y() * tpp));
        m_station.profile.write(keys::trx::FilterControl_LEFT, twipsText(x() * tpp));
    }
    event->accept();
}

} // namespace tev
