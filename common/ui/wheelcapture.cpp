/*
 * Installs itself as an event filter on one window and turns that window's wheel events into notch
 * counts for a handler without consuming them.
 */
#include "common/ui/wheelcapture.h"

#include <QWheelEvent>
#include <QWidget>

#include <cmath>

namespace tev {

// nearbyint rounds halves to even, so 180 gives 2 and 300 gives 2.
int wheelSteps(int angleDelta) { return int(std::nearbyint(angleDelta / 120.0)); }

WheelCapture::WheelCapture(QWidget *window, Handler handler) : QObject(window), m_window(window), m_handler(std::move(handler))
{
    m_window->installEventFilter(this);
}

WheelCapture::~WheelCapture() { m_window->removeEventFilter(this); }

bool WheelCapture::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Wheel && m_handler) {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        const int delta = wheel->angleDelta().y();
        int steps = 0;
        if (std::abs(delta) >= 120) {
            steps = wheelSteps(delta);
        } else if (std::abs(m_rest += delta) >= 120) {
            steps = m_rest > 0 ? 1 : -1;
            m_rest = 0;
        }
        if (steps != 0)
            m_handler(steps, wheel->modifiers(), wheel->position().toPoint());
    }
    return false;   // the window handles the turn as well
}

} // namespace tev
