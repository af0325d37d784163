// A host message through the bridge: winbridge as a real process, the bench
// speaking for tevbridge.exe on loopback (the frame it sends when the host
// posts to a mirrored window), up to the companion's handler on the bus
// (goal: 2 ms). The Wine half before it is one PostMessage and a window
// procedure in the same process.
#include "bench/spin.h"
#include "common/platform/windowbus.h"
#include "winbridge/frames.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

void BridgeRoundTrip(benchmark::State &state)
{
    using tev::bridge::FrameWriter;
    QTemporaryDir dir;
    const QString session = dir.path() + QStringLiteral("/session");
    QProcess relay;
    relay.start(QCoreApplication::applicationDirPath() + QStringLiteral("/winbridge"),
                {QStringLiteral("--folder"), dir.path(), QStringLiteral("--session"), session});
    if (!relay.waitForReadyRead(5000)) {
        state.SkipWithError("winbridge did not start");
        return;
    }
    QFile file(session);
    file.open(QIODevice::ReadOnly);
    const QList<QByteArray> fields = file.readAll().trimmed().split(' ');
    tev::platform::MessageWindow companion(QStringLiteral("DummyBench"));
    companion.open();
    // Each message is waited for in the event loop (not spinning, which
    // would take the cores winbridge and the bus daemon need).
    QEventLoop arrived;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &arrived, &QEventLoop::quit);
    quint64 received = 0;
    QObject::connect(&companion, &tev::platform::MessageWindow::messageReceived, [&](quint32, quint64 wParam, qint64) {
        received = wParam;
        arrived.quit();
    });
    QTcpSocket wine;
    wine.connectToHost(QHostAddress::LocalHost, quint16(fields.value(0).toUInt()));
    if (fields.size() != 2 || !wine.waitForConnected(3000)) {
        state.SkipWithError("no connection to winbridge");
        return;
    }
    wine.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    wine.write(FrameWriter('T').text(QString::fromLatin1(fields[1])).finish());
    QByteArray seen;
    if (!spin([&] { return (seen += wine.readAll()).contains("DummyBench"); }, 5000)) {
        state.SkipWithError("the companion's window was not mirrored");
        return;
    }
    std::vector<double> samples;
    quint64 n = 0;
    for (auto _ : state) {
        ++n;
        QElapsedTimer clock;
        clock.start();
        wine.write(FrameWriter('M').text(QStringLiteral("DummyBench")).u32(2053).u64(n).u64(0).text({}).finish());
        wine.flush();
        deadline.start(2000);
        while (received != n && deadline.isActive())
            arrived.exec();
        if (received != n) {
            state.SkipWithError("a message did not arrive");
            break;
        }
        const double ms = clock.nsecsElapsed() / 1e6;
        samples.push_back(ms);
        state.SetIterationTime(ms / 1000);
    }
    std::sort(samples.begin(), samples.end());
    if (!samples.empty()) {
        state.counters["p99_ms"] = samples[samples.size() * 99 / 100];
        state.counters["worst_ms"] = samples.back();
    }
    relay.kill();
    relay.waitForFinished();
}

} // namespace

BENCHMARK(BridgeRoundTrip)->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);
