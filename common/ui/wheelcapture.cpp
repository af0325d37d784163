#include "wheelcapture.h"

#include <QWheelEvent>
#include <QWidget>

#include <cmath>

namespace tev {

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
        m_handler(wheelSteps(wheel->angleDelta().y()), wheel->modifiers(), wheel->position().toPoint());
    }
    return false;   // the window handles the turn as well
}

} // namespace tev
