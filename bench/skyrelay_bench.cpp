// Framing and authentication of the skyrelay link: a QSO message sealed,
// framed, read back in pieces and opened, as fast as they go. The row's
// time is one message; the goal is 10,000 messages a second and more.
#include "skyrelay/secure.h"

#include <benchmark/benchmark.h>

namespace {

void SkyrelayFraming(benchmark::State &state)
{
    using namespace tev::skyrelay;
    const QByteArray key = newNetworkKey(), mn = newNonce(), sn = newNonce();
    Session slave(Session::Slave, key, 14373, 3, mn, sn), master(Session::Master, key, 14373, 3, mn, sn);
    const QByteArray qso = "QSO|3|" + QByteArray(200, 'q') + "|" + QByteArray(92, 'r') + "|CW|14025.50|RUN|DL7TEV|";
    FrameReader reader;
    std::int64_t opened = 0;
    for (auto _ : state) {
        reader.append(frame(slave.seal(qso)));
        while (auto body = reader.next())
            opened += master.open(*body).has_value();
    }
    state.counters["messages_per_s"] = benchmark::Counter(double(opened), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(SkyrelayFraming);
