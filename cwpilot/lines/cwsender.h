#pragma once
// CwSender — Responsibilities: keys a character's plan (morse.h) against a
// clock: each wait ends at an absolute deadline, the next wait starts from
// that deadline, so elements follow each other end to end without drift; a
// transmission that starts after a pause (more than a millisecond since the
// last deadline) starts from now (CW_Wait).
// KeyClock — the monotonic clock: sleeps until just before a deadline and
// finishes precisely by polling; while keying it raises the thread to
// real-time scheduling where the system allows it.
// Collaborations: the key itself is a function (a serial line, a parallel
// pin, a fake in tests); tests give a virtual clock.
#include "cwpilot/keying/morse.h"
#include "cwpilot/lines/realtime.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>

namespace tev::keying {

class KeyClock {
public:
    virtual ~KeyClock() = default;
    virtual std::int64_t nowNs() = 0;
    virtual void waitUntil(std::int64_t deadlineNs) = 0;
    // The same, ended early when stop is set (from another thread): false then.
    virtual bool waitUntil(std::int64_t deadlineNs, const std::atomic<bool> &stop);
    // Raised priority while a character or a paddle element is keyed.
    virtual void raise() {}
    virtual void lower() {}
};

// The monotonic clock of the machine: clock_nanosleep to shortly before the
// deadline, then polling; real-time while raised when the process has a way
// to it (realtime.h).
class MonotonicClock final : public KeyClock {
public:
    // allowRealtime false: never raised, as for a user the system does not let.
    explicit MonotonicClock(bool allowRealtime = true);
    std::int64_t nowNs() override;
    void waitUntil(std::int64_t deadlineNs) override;
    bool waitUntil(std::int64_t deadlineNs, const std::atomic<bool> &stop) override;
    void raise() override;
    void lower() override;
    // How it is raised: "real-time (...)" or "normal scheduling".
    QString scheduling() const { return m_access.describe(); }
    bool realtime() const { return m_realtime; }

private:
    RealtimeAccess m_access;
    bool m_realtime = false;
    int m_policy = 0, m_priority = 0;   // the thread's own, restored by lower()
};

class CwSender {
public:
    using Key = std::function<void(bool down)>;
    explicit CwSender(KeyClock &clock) : m_clock(clock) {}

    // A sender that keys whole messages on its own thread: setting stop ends
    // the wait in progress, and the key goes up at once.
    void setStop(const std::atomic<bool> *stop) { m_stop = stop; }

    // CW_Wait(f): f units after the end of the last wait (or now, after a pause).
    // False when stopped.
    bool CW_Wait(double units, double unitMs);
    // The character's pattern keyed on key; nothing (and no wait) for a
    // character without code. False when stopped (the key is up then).
    bool sendCharacter(QChar character, const CwTiming &timing, const Key &key);
    // A pattern of its own (a prosign), as a character's.
    bool sendPattern(QStringView pattern, const CwTiming &timing, const Key &key);
    // A paddle element: key down for its length, up, then a dot's pause.
    void sendElement(Element element, const CwTiming &timing, const Key &key);
    // Nothing more to key for now: the clock's priority goes back to normal.
    void idle();

private:
    bool run(const std::vector<Step> &plan, const CwTiming &timing, const Key &key);
    KeyClock &m_clock;
    const std::atomic<bool> *m_stop = nullptr;
    std::int64_t m_reference = 0;   // the deadline of the last wait
    std::int64_t m_returned = 0;    // when the last wait returned
    bool m_started = false;
    bool m_inCharacter = false;     // a character's later steps follow its first without a pause
};

} // namespace tev::keying
