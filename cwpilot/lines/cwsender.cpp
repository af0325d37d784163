#include "cwpilot/lines/cwsender.h"

#include <cmath>
#include <ctime>
#include <pthread.h>
#include <sched.h>

namespace tev::keying {
namespace {

constexpr std::int64_t kPauseNs = 1'000'000;   // longer since the last deadline: a new transmission
// How long before a deadline sleeping ends and polling takes over: the
// scheduler's wake-up can be late by this much without hurting the edge.
constexpr std::int64_t kSleepMarginRealtimeNs = 300'000;
constexpr std::int64_t kSleepMarginNs = 1'000'000;

std::int64_t monotonicNs()
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

} // namespace

MonotonicClock::MonotonicClock()
{
    sched_param p{};
    ::pthread_getschedparam(::pthread_self(), &m_policy, &p);
    m_priority = p.sched_priority;
    // Whether real-time scheduling is allowed here: try it once.
    sched_param fifo{};
    fifo.sched_priority = 50;
    if (::pthread_setschedparam(::pthread_self(), SCHED_FIFO, &fifo) == 0) {
        m_realtime = true;
        ::pthread_setschedparam(::pthread_self(), m_policy, &p);
    }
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

void MonotonicClock::raise()
{
    if (!m_realtime)
        return;
    sched_param fifo{};
    fifo.sched_priority = 50;
    ::pthread_setschedparam(::pthread_self(), SCHED_FIFO, &fifo);
}

void MonotonicClock::lower()
{
    if (!m_realtime)
        return;
    sched_param p{};
    p.sched_priority = m_priority;
    ::pthread_setschedparam(::pthread_self(), m_policy, &p);
}

QString MonotonicClock::scheduling() const
{
    return m_realtime ? QStringLiteral("real-time") : QStringLiteral("normal scheduling");
}

void CwSender::CW_Wait(double units, double unitMs)
{
    // A pause is time the keyer did not key: since the last wait returned,
    // not since its deadline (an edge that came late must not move the rest).
    const std::int64_t now = m_clock.nowNs();
    if (!m_started || now - m_returned > kPauseNs)
        m_reference = now;
    m_started = true;
    m_reference += std::int64_t(std::llround(units * unitMs * 1e6));
    m_clock.waitUntil(m_reference);
    m_returned = m_clock.nowNs();
}

void CwSender::run(const std::vector<Step> &plan, const CwTiming &timing, const Key &key)
{
    // Raised until idle() says the keying is over: a character that follows
    // at once must not wait behind other programs between the two.
    m_clock.raise();
    for (const Step &s : plan) {
        if (s.key != Step::None)
            key(s.key == Step::Down);
        CW_Wait(s.units, timing.unitMs());
    }
}

void CwSender::idle() { m_clock.lower(); }

void CwSender::sendCharacter(QChar character, const CwTiming &timing, const Key &key)
{
    run(characterPlan(Morse_Pattern(character), timing), timing, key);
}

void CwSender::sendElement(Element element, const CwTiming &timing, const Key &key)
{
    if (element == Element::None)
        return;
    run({{Step::Down, element == Element::Dot ? timing.dot : timing.dash}, {Step::Up, timing.dot}}, timing, key);
}

} // namespace tev::keying
