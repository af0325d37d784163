// One program for every benchmark: times are printed as ratios to one
// stat() of a profile file in the same run, so the figures hold on any
// machine, in one table.
#include "common/profile.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// Collects the runs and prints one table, every time as a ratio to stat().
class RatioReporter : public benchmark::BenchmarkReporter {
public:
    // Returning true lets the runs go ahead; the machine context is not printed, since every
    // figure is read against the Stat row of the same run.
    bool ReportContext(const Context &) override { return true; }
    // Rows are only collected here and printed in Finalize, because a row's ratio needs the Stat
    // row's time, which may be reported after it.
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs) {
            // Aggregate runs (mean, median, deviation under repetitions) and runs that ended with
            // SkipWithError are left out of the table.
            if (r.run_type != Run::RT_Iteration || r.error_occurred)
                continue;
            // Real time per iteration, in the run's own time unit. stats starts at -1 as the mark
            // for "no stat_per_read counter", which leaves that column blank.
            Row row{r.GetAdjustedRealTime(), -1, 0};
            if (const auto it = r.counters.find("worst_delay_ms"); it != r.counters.end())
                row.extra = it->second.value;
            // Every counter is copied by name so the notes below can read any of them after the
            // runs have ended.
            for (const auto &[name, counter] : r.counters)
                row.counters[name] = counter.value;
            if (const auto it = r.counters.find("stat_per_read"); it != r.counters.end())
                row.stats = it->second.value;
            // The row's name and its argument ("ClusterFeedCpu/200") without
            // the run's options ("/iterations:1/manual_time").
            std::string name = r.benchmark_name();
            // Each option cuts the name at its first occurrence, and an option that is absent
            // gives npos, which keeps the whole name. For example,
            // "ClusterFeedCpu/200/iterations:1" becomes "ClusterFeedCpu/200".
            for (const char *option : {"/iterations:", "/manual_time", "/real_time", "/min_time:"})
                name = name.substr(0, name.find(option));
            m_rows.emplace_back(name, row);
        }
    }
    // Runs once after every benchmark has reported. It finds the Stat row, then prints one line
    // per collected row in report order, each with its goal text.
    void Finalize() override
    {
        // Stays 0 when no "Stat" row ran, for instance when a filter left it out; the ratio column
        // then prints 0.00. If there are several Stat rows, the last one wins.
        double statNs = 0;
        for (const auto &[name, row] : m_rows)
            if (name == "Stat")
                statNs = row.ns;
        std::printf("%-26s %12s %14s %14s  %s\n", "benchmark", "ns/op", "ratio to stat", "stat()/read", "goal");
        for (const auto &[name, row] : m_rows) {
            // Fixed goals by exact name. Rows whose note is computed from counters replace this
            // text in the chain below.
            std::string goal = name == "FirstReadInPass" ? "<= 3 stat() calls"
                : name == "ReadSamePass"                 ? "<= 100 ns"
                : name == "LinkPollNewFrequency"         ? "the link's own share of a round trip: < 1 ms"
                : name == "BandMapRedraw350"             ? "< 5 ms"
                : name == "BandMapIdleTick"              ? "< 20 us"
                                                         : "";
            // snprintf cuts any longer note at 383 characters instead of writing past the buffer.
            char note[384];
            // A counter the benchmark never set reads as 0.0, so a skipped or partial run prints
            // zeros instead of failing.
            auto counter = [&](const char *key) {
                const auto it = row.counters.find(key);
                return it == row.counters.end() ? 0.0 : it->second;
            };
            if (name == "LinkPollUnchanged") {
                // Time per poll as a share of the 350 ms poll period: 35,000 ns / 350e6 × 100 =
                // 0.01%.
                std::snprintf(note, sizeof note, "CPU at POLLRATE 1 (350 ms): %.4f%%; goal < 1%%", row.ns / 350e6 * 100);
                goal = note;
            } else if (name == "ClusterLineProcess") {
                // One line per iteration, so 1e9 / time gives lines a second. For example, 5,000
                // ns gives 200,000 spots/s.
                std::snprintf(note, sizeof note, "%.0f spots/s, one line a pass; goal >= 2,000", 1e9 / row.ns);
                goal = note;
            } else if (name == "ClusterLineProcessBurst") {
                // Twenty lines per iteration: 100,000 ns gives 20e9 / 1e5 = 200,000 spots/s.
                std::snprintf(note, sizeof note, "%.0f spots/s, 20 lines a pass; goal >= 2,000", 20e9 / row.ns);
                goal = note;
            } else if (name.rfind("ClusterWindowLatency", 0) == 0) {
                // row.extra holds the worst_delay_ms counter, taken in ReportRuns.
                std::snprintf(note, sizeof note, "worst event-loop delay %.0f ms at 100 spots/s", row.extra);
                goal = note;
            } else if (name == "EvaluateCallsign") {
                std::snprintf(note, sizeof note, "%.3f allocations a call; goal <= 300 ns, no allocations",
                              counter("allocations_per_call"));
                goal = note;
            } else if (name == "CountryTableLoad") {
                std::snprintf(note, sizeof note, "%.1f ms, %.0f kB for %.0f kB of files; goal <= 10 ms, <= 2x",
                              row.ns / 1e6, counter("table_kb"), counter("files_kb"));
                goal = note;
            } else if (name.rfind("CallCheckPartial", 0) == 0 || name == "CallCheckNPlus1") {
                std::snprintf(note, sizeof note, "p99 %.0f us (max %.0f) over %.0f entries; 85,000 master, 30,000 log calls; goal <= %s us",
                              counter("p99_us"), counter("max_us"), counter("entries"), name == "CallCheckNPlus1" ? "200" : "150");
                goal = note;
            } else if (name == "CallCheckLoad") {
                std::snprintf(note, sizeof note, "85,000 master and 30,000 log calls read and indexed: %.0f ms; the first N+1 search after it %.0f ms",
                              row.ns / 1e6, counter("first_n1_ms"));
                goal = note;
            } else if (name == "AddChar" || name == "AddCharRecognising") {
                std::snprintf(note, sizeof note, "p99 a character (max %.0f us); 4,000 characters in %.0f ms; goal <= 100 us, < 500 ms",
                              counter("max_us"), counter("burst_ms"));
                goal = note;
            } else if (name == "AdifExport20k") {
                std::snprintf(note, sizeof note, "%.0f records, %.2f s; goal < 2 s", counter("records"), row.ns / 1e9);
                goal = note;
            } else if (name == "SkyrelayFraming") {
                std::snprintf(note, sizeof note, "%.0f messages/s sealed, framed and opened; goal >= 10,000", 1e9 / row.ns);
                goal = note;
            } else if (name == "RigctldGetFrequency") {
                goal = "a rigctld client's f on loopback, from the last poll: <= 100 us";
            } else if (name == "SkyrelayResync30k") {
                std::snprintf(note, sizeof note, "30,000 QSOs to a new slave, real processes, in %.1f s = %.2f x the %.0f s the host's slots allow; goal <= 1.25",
                              counter("seconds"), counter("of_bound"), counter("bound_s"));
                goal = note;
            } else if (name == "SkyrelayQsoLatency") {
                std::snprintf(note, sizeof note, "slave's log to every other QSOIN, worst %.1f ms; goal <= 50 ms", counter("worst_ms"));
                goal = note;
            } else if (name == "BridgeRoundTrip") {
                // The ratio is guarded: without a Wine p99 counter it prints 0.0 instead of
                // dividing by zero.
                std::snprintf(note, sizeof note,
                              "PostMessage under Wine to the companion's handler: median %.2f, p99 %.2f ms (worst %.2f); "
                              "Wine's own PostMessage between two threads: median %.2f, p99 %.2f ms (ours %.1fx); "
                              "goal p99 <= 2 ms",
                              counter("median_ms"), counter("p99_ms"), counter("worst_ms"), counter("wine_median_ms"),
                              counter("wine_p99_ms"),
                              counter("wine_p99_ms") > 0 ? counter("p99_ms") / counter("wine_p99_ms") : 0.0);
                goal = note;
            } else if (name == "LanyardDelivery") {
                std::snprintf(note, sizeof note, "12 stations, 100 files waiting: %.0f periods of %.1f ms work; goal <= 2 periods",
                              counter("periods"), counter("period_ms"));
                goal = note;
            } else if (name == "MultiWinPass") {
                goal = "100 spots, 30,000 log calls, after a logged QSO: <= 20 ms";
            } else if (name == "CheckWindowRepaint") {
                std::snprintf(note, sizeof note, "%.0f countries: <= 10 ms", counter("countries"));
                goal = note;
            } else if (name.rfind("KeyingBaselineP99", 0) == 0) {
                std::snprintf(note, sizeof note, "a thread sleeping to the same deadlines, %s: p50 %.0f, p99 %.0f, max %.0f us",
                              counter("realtime") != 0 ? "real-time" : "normal scheduling", counter("p50_us"),
                              counter("p99_us"), counter("max_us"));
                goal = note;
            } else if (name.rfind("KeyingEdgeP99", 0) == 0) {
                // Against the machine's own floor in the same run: the baseline row of the same scheduling.
                const std::string baselineName = "KeyingBaselineP99" + name.substr(std::string("KeyingEdgeP99").size());
                std::map<std::string, double> baseline;
                for (const auto &[other, otherRow] : m_rows)
                    if (other == baselineName)
                        baseline = otherRow.counters;
                const double baseP50 = baseline["p50_us"], baseP99 = baseline["p99_us"];
                // Both must hold. With a baseline p50 of 900 and p99 of 1,200, an edge row with
                // p50 800 and p99 1,650 is met: 1,650 ≤ 1,700 and 800 < 900.
                const bool met = counter("p99_us") <= baseP99 + 500 && counter("p50_us") < baseP50;
                std::snprintf(note, sizeof note,
                              "60 WPM, 2 busy processes, %s: p50 %.0f, p99 %.0f, max %.0f us, drift %+.0f us; "
                              "goal p99 <= baseline's %.0f + 500 us and p50 < its %.0f: %s",
                              counter("realtime") != 0 ? "real-time" : "normal scheduling", counter("p50_us"),
                              counter("p99_us"), counter("max_us"), counter("drift_us"), baseP99, baseP50,
                              baseline.empty() ? "no baseline in this run" : met ? "met" : "NOT met");
                goal = note;
            } else if (name.rfind("ClusterFeedCpu", 0) == 0) {
                // Against the bare socket of the same rate in the same run.
                const std::string rate = name.substr(name.find('/') + 1);
                // Stays 0 when no floor row of the same rate ran or it lacks cpu_percent; the
                // ratio then prints 0.0.
                double floor = 0;
                for (const auto &[other, otherRow] : m_rows)
                    if (other == "ClusterFeedFloor/" + rate)
                        floor = otherRow.counters.count("cpu_percent") ? otherRow.counters.at("cpu_percent") : 0;
                // The 200 spots/s feed is allowed twice the bare socket's CPU; every other rate is
                // allowed three times.
                const double allowed = rate == "200" ? 2 : 3;
                std::snprintf(note, sizeof note,
                              "window shown, band maps 1 and 2 open: %.2f%% of a core at %.0f spots/s over %.0f s = %.1fx the "
                              "bare socket, memory %+.0f kB; goal <= %.0fx",
                              counter("cpu_percent"), counter("spots_per_s"), counter("seconds"),
                              floor > 0 ? counter("cpu_percent") / floor : 0.0, counter("rss_growth_kb"), allowed);
                goal = note;
            } else if (name == "ClusterFloodTick") {
                std::snprintf(note, sizeof note, "256 MB without a line end in %.1f s: worst tick delay %.0f ms, memory %+.0f kB, spot after it %s; goal <= 100 ms",
                              counter("seconds"), row.extra, counter("rss_growth_kb"), counter("listed") != 0 ? "listed" : "NOT listed");
                goal = note;
            } else if (name.rfind("ClusterFeedFloor", 0) == 0) {
                std::snprintf(note, sizeof note, "%.2f%% of a core at %.0f lines/s, a bare socket in a Qt event loop",
                              counter("cpu_percent"), counter("spots_per_s"));
                goal = note;
            } else if (name.rfind("RadioAnswerOnPty", 0) == 0) {
                // 3 characters out, 38 back, 10 bits each.
                std::snprintf(note, sizeof note, "the radio's answer; a real line at 9600 baud adds %.1f ms",
                              41 * 10 * 1000.0 / 9600);
                goal = note;
            }
            // Left empty unless the row had a stat_per_read counter, which the -1 mark set in
            // ReportRuns shows.
            char stats[32] = "";
            if (row.stats >= 0)
                std::snprintf(stats, sizeof stats, "%.2f", row.stats);
            // Ratio to the Stat row: a row of 1,500 against a Stat of 500 prints 3.00.
            std::printf("%-26s %12.1f %14.2f %14s  %s\n", name.c_str(), row.ns, statNs > 0 ? row.ns / statNs : 0.0,
                        stats, goal.c_str());
        }
    }

private:
    // ns is the adjusted real time, stats is stat_per_read or -1, extra is worst_delay_ms or 0,
    // and counters holds every counter by name.
    struct Row {
        double ns;
        double stats;
        double extra;
        std::map<std::string, double> counters = {};
    };
    // Kept in report order, duplicates included; the notes find other rows by a linear scan.
    std::vector<std::pair<std::string, Row>> m_rows;
};

} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform is used only when there is no display and no platform has been chosen
    // explicitly, so a desktop run still gets real windows.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");   // the band map paints into its picture all the same
    // QApplication takes argc by reference and removes the Qt options it knows, so
    // benchmark::Initialize afterwards sees only the rest of the command line.
    QApplication app(argc, argv);
    tev::Profile::followEventLoop(true);   // as in the programs: one check per pass
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    // The reporter serves as the display reporter, so only this table is printed. The exit status
    // is 0 even when benchmarks were skipped with errors.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return 0;
}
