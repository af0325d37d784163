#include "cwpilot/lines/cwsender.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>

namespace tev::keying {
namespace {

constexpr std::int64_t kPauseNs = 1'000'000;   // longer since the last deadline: a new transmission
// How long before a deadline sleeping ends and polling takes over: the
// scheduler's wake-up can be late by this much without hurting the edge.
// Under normal scheduling the margin is short: a thread that polls long
// uses up its share and is put behind the other programs right at the edge.
constexpr std::int64_t kSleepMarginRealtimeNs = 300'000;
constexpr std::int64_t kSleepMarginNs = 50'000;
// A stoppable wait looks at its stop this often while it sleeps.
constexpr std::int64_t kStopSliceNs = 5'000'000;

std::int64_t monotonicNs()
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

} // namespace

MonotonicClock::MonotonicClock(bool allowRealtime)
{
    sched_param p{};
    ::pthread_getschedparam(::pthread_self(), &m_policy, &p);
    m_priority = p.sched_priority;
    if (allowRealtime)
        m_access = processRealtime();
    m_realtime = m_access.way != RealtimeAccess::Way::Normal;
}

std::int64_t MonotonicClock::nowNs() { return monotonicNs(); }

void MonotonicClock::waitUntil(std::int64_t deadline)
{
    const std::int64_t margin = m_realtime ? kSleepMarginRealtimeNs : kSleepMarginNs;
    if (deadline - monotonicNs() > margin) {
        const std::int64_t wake = deadline - margin;
        timespec ts{time_t(wake / 1'000'000'000), long(wake % 1'000'000'000)};
        while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) != 0) {
        }
    }
    while (monotonicNs() < deadline) {
    }
}

bool MonotonicClock::waitUntil(std::int64_t deadline, const std::atomic<bool> &stop)
{
    const std::int64_t margin = m_realtime ? kSleepMarginRealtimeNs : kSleepMarginNs;
    for (std::int64_t now = monotonicNs(); deadline - now > margin; now = monotonicNs()) {
        if (stop.load(std::memory_order_relaxed))
            return false;
        const std::int64_t wake = std::min(deadline - margin, now + kStopSliceNs);
        timespec ts{time_t(wake / 1'000'000'000), long(wake % 1'000'000'000)};
        ::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr);
    }
    while (monotonicNs() < deadline)
        if (stop.load(std::memory_order_relaxed))
            return false;
    return !stop.load();
}

bool KeyClock::waitUntil(std::int64_t deadline, const std::atomic<bool> &stop)
{
    if (stop.load())
        return false;
    waitUntil(deadline);
    return !stop.load();
}

void MonotonicClock::raise()
{
    if (m_realtime) {
        raiseThread(m_access);
        return;
    }
    // Normal threads wake up to 50 us after their deadline by default (the
    // timer slack, which real-time threads do not have): none for the keyer.
    thread_local const bool noSlack = ::prctl(PR_SET_TIMERSLACK, 1UL) == 0;
    (void)noSlack;
}

void MonotonicClock::lower()
{
    if (m_realtime)
        lowerThread(m_policy, m_priority);
}

bool CwSender::CW_Wait(double units, double unitMs)
{
    // A pause is time the keyer did not key: since the last wait returned,
    // not since its deadline (an edge that came late must not move the rest).
    const std::int64_t now = m_clock.nowNs();
    if (!m_started || (!m_inCharacter && now - m_returned > kPauseNs))
        m_reference = now;
    m_started = true;
    m_reference += std::int64_t(std::llround(units * unitMs * 1e6));
    const bool waited = m_stop ? m_clock.waitUntil(m_reference, *m_stop) : (m_clock.waitUntil(m_reference), true);
    m_returned = m_clock.nowNs();
    return waited;
}

bool CwSender::run(const std::vector<Step> &plan, const CwTiming &timing, const Key &key)
{
    // Raised until idle() says the keying is over: a character that follows
    // at once must not wait behind other programs between the two.
    m_clock.raise();
    // Within a character the thread may be held up by the machine, but the
    // elements still follow each other: only its first wait may start anew.
    for (std::size_t i = 0; i < plan.size(); ++i) {
        const Step &s = plan[i];
        m_inCharacter = i > 0;
        if (s.key != Step::None)
            key(s.key == Step::Down);
        if (!CW_Wait(s.units, timing.unitMs())) {
            m_inCharacter = false;
            if (s.key == Step::Down)
                key(false);   // stopped in the middle of a mark
            return false;
        }
    }
    m_inCharacter = false;
    return true;
}

void CwSender::idle() { m_clock.lower(); }

bool CwSender::sendCharacter(QChar character, const CwTiming &timing, const Key &key)
{
    return sendPattern(Morse_Pattern(character), timing, key);
}

bool CwSender::sendPattern(QStringView pattern, const CwTiming &timing, const Key &key)
{
    return run(characterPlan(pattern, timing), timing, key);
}

void CwSender::sendElement(Element element, const CwTiming &timing, const Key &key)
{
    if (element == Element::None)
        return;
    run({{Step::Down, (element == Element::Dot ? timing.dot : timing.dash) + timing.weight},
         {Step::Up, timing.dot - timing.weight}},
        timing, key);
}

} // namespace tev::keying
