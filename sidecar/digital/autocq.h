#pragma once
// AutoCq — the Auto CQ repeater's clock: on or off, the half-seconds to the
// next call (counted only while the modem receives, so the pause runs from
// the end of each transmission) and the button's caption.
#include <QString>

namespace tev::digital {

class AutoCq {
public:
    bool on() const { return m_on; }
    int countdown() const { return m_countdown; }

    // The repeater's own part of AutoCQ_Toggle; seconds is AUTOCQTIME. After
    // switching on the caller sends the first call through tick().
    void switchOn(int seconds);
    void switchOff(int seconds);
    // The half-second tick's countdown step.
    void halfSecond(bool transmitting);
    // AutoCQ_Tick: true when the call goes out now (the countdown starts again).
    bool tick(bool transmitting);
    // "Auto&CQ" while off; "&CQ On" while the countdown is full; "&CQ 2.5s" as it runs.
    QString caption() const;

private:
    bool m_on = false;
    int m_seconds = 5;
    int m_countdown = 10;
};

} // namespace tev::digital
