// The keyer's edges against their deadlines: "PARIS " at 60 WPM, 102
// characters end to end on the monotonic clock, with two busy processes on
// the machine. The row's time is the p99 edge error; the drift is how far
// the last edge lies from where the plan puts it.
#include "cwpilot/lines/cwsender.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

std::int64_t nowNs()
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// The machine's clock, remembering the deadline each edge is due at.
class MeasuringClock final : public tev::keying::KeyClock {
public:
    // Without real time the clock is made as for a user who may not raise it.
    explicit MeasuringClock(bool realtime) : m_clock(realtime) {}
    std::int64_t nowNs() override { return m_clock.nowNs(); }
    void waitUntil(std::int64_t deadline) override
    {
        deadlineOfNextEdge = deadline;
        m_clock.waitUntil(deadline);
    }
    void raise() override { m_clock.raise(); }
    void lower() override { m_clock.lower(); }
    bool realtime() const { return m_clock.realtime(); }
    std::int64_t deadlineOfNextEdge = -1;

private:
    tev::keying::MonotonicClock m_clock;
};

// Two other programs that keep a core busy each, while the keyer keys.
struct BusyMachine {
    std::vector<pid_t> children;
    BusyMachine()
    {
        for (int i = 0; i < 2; ++i) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::setsid();   // another program, not a part of ours
                volatile unsigned long n = 0;
                for (;;)
                    n = n + 1;
            }
            if (pid > 0)
                children.push_back(pid);
        }
    }
    ~BusyMachine()
    {
        for (pid_t pid : children) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

void keyParis(benchmark::State &state, bool realtime)
{
    MeasuringClock clock(realtime);
    tev::keying::CwSender sender(clock);
    const tev::keying::CwTiming timing = tev::keying::CwTiming::fromKeys(95, 270, 150, 300, 300);   // 60 WPM
    std::vector<std::int64_t> errors;
    std::int64_t first = -1, last = -1;
    double plannedUnits = 0;
    const QString text = QStringLiteral("PARIS ").repeated(17);
    for (QChar c : text)
        for (const tev::keying::Step &s : tev::keying::characterPlan(tev::keying::Morse_Pattern(c), timing))
            plannedUnits += s.units;
    BusyMachine busy;
    for (auto _ : state) {
        for (QChar c : text) {
            sender.sendCharacter(c, timing, [&](bool) {
                const std::int64_t t = nowNs();
                if (first < 0)
                    first = t;   // the first edge starts the plan
                else
                    errors.push_back(t - clock.deadlineOfNextEdge);
                last = t;
            });
        }
        sender.idle();
        std::sort(errors.begin(), errors.end());
        const double p99 = errors.empty() ? 0 : double(errors[std::min(errors.size() - 1, errors.size() * 99 / 100)]);
        state.SetIterationTime(p99 / 1e9);
        // The last edge against the plan: the final letter's pause (after it) is not part of the span.
        const double lastPause = timing.dot + timing.letter + timing.space;
        const double span = (plannedUnits - lastPause) * timing.unitMs() * 1e6;
        state.counters["drift_us"] = ((last - first) - span) / 1e3;
        state.counters["edges"] = double(errors.size() + 1);
        state.counters["realtime"] = clock.realtime() ? 1 : 0;
        state.counters["max_us"] = errors.empty() ? 0 : errors.back() / 1e3;
    }
}

void KeyingEdgeP99(benchmark::State &state) { keyParis(state, true); }
void KeyingEdgeP99Normal(benchmark::State &state) { keyParis(state, false); }

} // namespace

BENCHMARK(KeyingEdgeP99)->UseManualTime()->Iterations(1);
BENCHMARK(KeyingEdgeP99Normal)->UseManualTime()->Iterations(1);
