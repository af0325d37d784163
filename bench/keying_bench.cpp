// The keyer's edges against their deadlines: "PARIS " at 60 WPM, 17 words
// on the monotonic clock, with two busy processes on the machine. The row's
// time is the p99 edge error; the drift is how far a word's last edge lies
// from where the plan puts it (the worst word). Beside it the baseline: a
// plain thread that only sleeps (clock_nanosleep) to the same deadlines,
// with the same load and the same scheduling, which is what the machine
// itself allows. The two take turns word by word in one run, so both see
// the same machine.
#include "cwpilot/lines/cwsender.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <ctime>
#include <map>
#include <pthread.h>
#include <sched.h>
#include <semaphore>
#include <sys/wait.h>
#include <thread>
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

const tev::keying::CwTiming kTiming = tev::keying::CwTiming::fromKeys(95, 270, 150, 300, 300);   // 60 WPM
const QString kWord = QStringLiteral("PARIS ");
constexpr int kWords = 17;

struct Errors {
    std::vector<std::int64_t> ns;
    bool realtime = false;
    double driftUs = 0;
};

struct PairedRun {
    Errors keyer, baseline;
};

// The keyer and the baseline, word by word in turn, each on its own thread.
PairedRun measure(bool realtime)
{
    PairedRun run;
    std::vector<double> stepsMs;   // from one deadline to the next
    double wordUnits = 0;
    for (QChar c : kWord)
        for (const tev::keying::Step &s : tev::keying::characterPlan(tev::keying::Morse_Pattern(c), kTiming)) {
            stepsMs.push_back(s.units * kTiming.unitMs());
            wordUnits += s.units;
        }
    // A word's last edge against the plan: its final letter's pause (after it) is not part of the span.
    const double spanNs = (wordUnits - (kTiming.dot + kTiming.letter + kTiming.space)) * kTiming.unitMs() * 1e6;
    BusyMachine busy;   // forked first: the busy programs must not inherit real time
    std::binary_semaphore keyerTurn{1}, baselineTurn{0};
    std::thread keyer([&] {
        MeasuringClock clock(realtime);
        tev::keying::CwSender sender(clock);
        run.keyer.realtime = clock.realtime();
        for (int w = 0; w < kWords; ++w) {
            keyerTurn.acquire();
            std::int64_t first = -1, last = -1;
            for (QChar c : kWord)
                sender.sendCharacter(c, kTiming, [&](bool) {
                    const std::int64_t t = nowNs();
                    if (first < 0)
                        first = t;   // the first edge starts the plan
                    else
                        run.keyer.ns.push_back(t - clock.deadlineOfNextEdge);
                    last = t;
                });
            sender.idle();
            const double drift = ((last - first) - spanNs) / 1e3;
            if (std::abs(drift) > std::abs(run.keyer.driftUs))
                run.keyer.driftUs = drift;
            baselineTurn.release();
        }
    });
    std::thread baseline([&] {
        int policy = 0;
        sched_param was{};
        ::pthread_getschedparam(::pthread_self(), &policy, &was);
        const tev::keying::RealtimeAccess access = realtime ? tev::keying::processRealtime() : tev::keying::RealtimeAccess{};
        for (int w = 0; w < kWords; ++w) {
            baselineTurn.acquire();
            run.baseline.realtime = tev::keying::raiseThread(access);   // raised while it "keys", as the keyer is
            std::int64_t deadline = nowNs();
            for (double ms : stepsMs) {
                deadline += std::int64_t(std::llround(ms * 1e6));
                const timespec ts{time_t(deadline / 1'000'000'000), long(deadline % 1'000'000'000)};
                while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) != 0) {
                }
                run.baseline.ns.push_back(nowNs() - deadline);
            }
            if (run.baseline.realtime)
                tev::keying::lowerThread(policy, was.sched_priority);
            keyerTurn.release();
        }
    });
    keyer.join();
    baseline.join();
    return run;
}

const PairedRun &pairedRun(bool realtime)
{
    static std::map<bool, PairedRun> runs;
    if (!runs.count(realtime))
        runs[realtime] = measure(realtime);
    return runs[realtime];
}

// p50, p99 and max of the errors; the row's time is the p99.
void report(benchmark::State &state, const Errors &e)
{
    std::vector<std::int64_t> sorted = e.ns;
    std::sort(sorted.begin(), sorted.end());
    auto at = [&](std::size_t percent) {
        return sorted.empty() ? 0.0 : double(sorted[std::min(sorted.size() - 1, sorted.size() * percent / 100)]);
    };
    for (auto _ : state)
        state.SetIterationTime(at(99) / 1e9);
    state.counters["p50_us"] = at(50) / 1e3;
    state.counters["p99_us"] = at(99) / 1e3;
    state.counters["max_us"] = sorted.empty() ? 0 : sorted.back() / 1e3;
    state.counters["edges"] = double(sorted.size());
    state.counters["drift_us"] = e.driftUs;
    state.counters["realtime"] = e.realtime ? 1 : 0;
}

void KeyingBaselineP99(benchmark::State &state) { report(state, pairedRun(true).baseline); }
void KeyingEdgeP99(benchmark::State &state) { report(state, pairedRun(true).keyer); }
void KeyingBaselineP99Normal(benchmark::State &state) { report(state, pairedRun(false).baseline); }
void KeyingEdgeP99Normal(benchmark::State &state) { report(state, pairedRun(false).keyer); }

} // namespace

BENCHMARK(KeyingBaselineP99)->UseManualTime()->Iterations(1);
BENCHMARK(KeyingEdgeP99)->UseManualTime()->Iterations(1);
BENCHMARK(KeyingBaselineP99Normal)->UseManualTime()->Iterations(1);
BENCHMARK(KeyingEdgeP99Normal)->UseManualTime()->Iterations(1);
