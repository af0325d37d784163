#pragma once
// WheelCapture — the wheel procedure a band map installs on its window: each
// wheel message calls the handler with its notches (one notch is 1 or -1,
// halves rounded to even), the key state and the pointer position, and the
// event still goes on to the window. The small steps of a touchpad add up to
// one notch first, so they do not each count as a message. Removing the
// capture (deleting it) restores the window's own handling.
#include <QObject>
#include <QPoint>

#include <functional>

class QWidget;

namespace tev {

// Notches of a wheel turn: the angle in eighths of a degree, 120 per notch.
int wheelSteps(int angleDelta);

class WheelCapture final : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(int steps, Qt::KeyboardModifiers keys, QPoint position)>;
    WheelCapture(QWidget *window, Handler handler);
    ~WheelCapture() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
    Handler m_handler;
    int m_rest = 0;   // touchpad steps not yet a notch
};

} // namespace tev
