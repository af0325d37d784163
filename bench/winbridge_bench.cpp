// A host message through the bridge, the whole road: a Windows program under
// Wine (winhost.exe) posts to a companion's hidden window, tevbridge.exe's
// window procedure frames it, winbridge takes it from loopback and posts it
// on the bus, and the companion's handler here gets it (goal: p99 at most
// 2 ms on a quiet machine). winhost.exe puts QueryPerformanceCounter into
// wParam just before its PostMessage; under Wine that counter is the
// machine's raw monotonic clock in 100 ns steps, read here in the handler
// (checked at the start: when the two clocks are not one, the row says so).
// Wine runs in a fresh prefix on a screen of Xvfb of its own.
#include "common/platform/windowbus.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

namespace {

// The raw monotonic clock in Wine's counter steps (100 ns).
qint64 rawTicks()
{
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC_RAW, &t);
    return qint64(t.tv_sec) * 10'000'000 + t.tv_nsec / 100;
}

// A process whose standard output is kept; ended (killed) with the object.
struct Run {
    QProcess process;
    QString out;
    Run(const QString &program, const QStringList &args, const QProcessEnvironment &env)
    {
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(program, args);
    }
    ~Run()
    {
        process.kill();
        process.waitForFinished(5000);
    }
    bool waitFor(const QString &text, int ms, QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            out += QString::fromLocal8Bit(process.readAllStandardOutput());
            if (out.contains(text))
                return true;
            process.waitForReadyRead(20);
            QCoreApplication::processEvents(flags, 5);
        }
        return false;
    }
};

void BridgeRoundTrip(benchmark::State &state)
{
    const QString bin = QCoreApplication::applicationDirPath();
    const QString wine = QStandardPaths::findExecutable(QStringLiteral("wine"));
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (wine.isEmpty() || xvfb.isEmpty() || !QFile::exists(bin + QStringLiteral("/tevbridge.exe"))) {
        state.SkipWithError("Wine, Xvfb or the Windows programs are missing (scripts/install-deps, the build)");
        return;
    }
    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    Run screen(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"), QStringLiteral("tcp")},
               env);
    if (!screen.waitFor(QStringLiteral("\n"), 10000)) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    env.insert(QStringLiteral("DISPLAY"), u':' + screen.out.trimmed());
    env.insert(QStringLiteral("WINEPREFIX"), dir.path() + QStringLiteral("/prefix"));
    env.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
    env.insert(QStringLiteral("WINEDLLOVERRIDES"), QStringLiteral("mscoree,mshtml="));
    const QString session = dir.path() + QStringLiteral("/session");
    {
        QProcess boot;
        boot.setProcessEnvironment(env);
        boot.start(wine, {QStringLiteral("wineboot"), QStringLiteral("-i")});
        if (!boot.waitForFinished(180000) || boot.exitCode() != 0) {
            state.SkipWithError("the Wine prefix could not be made");
            return;
        }
    }
    Run relay(bin + QStringLiteral("/winbridge"),
              {QStringLiteral("--folder"), dir.path(), QStringLiteral("--session"), session}, env);
    if (!relay.waitFor(QStringLiteral("listening"), 5000)) {
        state.SkipWithError("winbridge did not start");
        return;
    }
    tev::platform::MessageWindow companion(QStringLiteral("DummyBench"));
    companion.open();
    Run bridge(wine, {bin + QStringLiteral("/tevbridge.exe"), QStringLiteral("--session"), session}, env);
    Run host(wine, {bin + QStringLiteral("/winhost.exe"), dir.path() + QStringLiteral("/host.ini")}, env);
    if (!relay.waitFor(QStringLiteral("tevbridge.exe connected"), 60000) || !host.waitFor(QStringLiteral("hwnd "), 60000)) {
        state.SkipWithError("the bridge or winhost.exe did not start under Wine");
        return;
    }
    QElapsedTimer finding;
    finding.start();
    while (!host.out.contains(QStringLiteral("found DummyBench 1")) && finding.elapsed() < 10000) {
        host.process.write("find DummyBench\n");
        host.waitFor(QStringLiteral("found DummyBench 1"), 200);
    }

    // One message every 20 ms: a host's pace, on an otherwise quiet machine.
    std::vector<qint64> latencies;   // in 100 ns steps
    QEventLoop arrived;
    QObject::connect(&companion, &tev::platform::MessageWindow::messageReceived, [&](quint32 msg, quint64 wParam, qint64) {
        if (msg != 0x7F1)
            return;
        latencies.push_back(rawTicks() - qint64(wParam));
        arrived.quit();
    });
    const qsizetype before = host.out.size();
    host.process.write("timed DummyBench 0x7F1 " + QByteArray::number(state.max_iterations) + " 20\n");
    if (!host.waitFor(QStringLiteral("clock "), 10000)) {
        state.SkipWithError("winhost.exe did not start posting");
        return;
    }
    const QStringList clock = host.out.mid(before).section(QStringLiteral("clock "), 1).section(u'\n', 0, 0).split(u' ');
    if (clock.value(1).trimmed() != u"10000000" || std::abs(rawTicks() - clock.value(0).toLongLong()) > 10'000'000) {
        state.SkipWithError("Wine's performance counter is not this machine's raw monotonic clock here");
        return;
    }
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &arrived, &QEventLoop::quit);
    std::vector<double> samples;
    for (auto _ : state) {
        const std::size_t want = samples.size() + 1;
        deadline.start(3000);
        while (latencies.size() < want && deadline.isActive())
            arrived.exec();
        if (latencies.size() < want) {
            state.SkipWithError("a message did not arrive");
            break;
        }
        const double ms = double(latencies[want - 1]) / 10'000.0;
        samples.push_back(ms);
        state.SetIterationTime(ms / 1000);
    }
    std::sort(samples.begin(), samples.end());
    if (!samples.empty()) {
        state.counters["median_ms"] = samples[samples.size() / 2];
        state.counters["p99_ms"] = samples[samples.size() * 99 / 100];
        state.counters["worst_ms"] = samples.back();
    }
    // The floor in the same run: Wine's own PostMessage from one thread of a
    // program to a window of another thread of it, timed the same way.
    const qsizetype self = host.out.size();
    host.process.write("selftimed " + QByteArray::number(state.iterations()) + " 20\n");
    if (host.waitFor(QStringLiteral("self median"), 30000)) {
        const QStringList f = host.out.mid(self).section(QStringLiteral("self median "), 1).section(u'\n', 0, 0).split(u' ');
        state.counters["wine_median_ms"] = f.value(0).toDouble() / 1000;
        state.counters["wine_p99_ms"] = f.value(2).toDouble() / 1000;
    }
    host.process.write("quit\n");
    host.waitFor(QStringLiteral("never"), 300);
    QProcess stop;
    stop.setProcessEnvironment(env);
    stop.start(QStandardPaths::findExecutable(QStringLiteral("wineserver")), {QStringLiteral("-k")});
    stop.waitForFinished(10000);
}

} // namespace

BENCHMARK(BridgeRoundTrip)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);
