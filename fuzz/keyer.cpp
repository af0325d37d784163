// What reaches the keyer from outside: a cwdaemon datagram from any logger
// on the network, and the bytes a WinKeyer (or noise on its line) sends
// back. A datagram becomes one request whose values are within the keyer's
// ranges, and a message keys at most what a datagram may hold; a pot
// reading counts only within the pot's range and only when it was asked.
//
// The input's first byte picks the pot's base and range, and how many
// times it was asked, before the rest is read as the keyer's answer.
#include "cwpilot/keying/cwdaemon.h"
#include "cwpilot/keying/winkeyer.h"
#include "fuzz/check.h"

#include <QByteArray>

#include <cstdint>
#include <type_traits>

namespace c = tev::keying::cwdaemon;
namespace w = tev::keying::winkey;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    const c::Request request = c::parse(bytes);
    std::visit([&](const auto &r) {
        using T = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<T, c::Message>) {
            FUZZ_CHECK(r.items.size() <= std::size_t(c::kMaxDatagram), "a message of %zu items", r.items.size());
            FUZZ_CHECK(!r.reply || r.reply->size() <= c::kMaxDatagram, "a reply of %lld bytes", static_cast<long long>(r.reply->size()));
        } else if constexpr (std::is_same_v<T, c::Speed>) {
            FUZZ_CHECK(r.wpm >= 4 && r.wpm <= 60, "speed %d WPM", r.wpm);
        } else if constexpr (std::is_same_v<T, c::Tone>) {
            FUZZ_CHECK(r.hz >= 0 && r.hz <= 4000, "sidetone %d Hz", r.hz);
        } else if constexpr (std::is_same_v<T, c::Weight>) {
            FUZZ_CHECK(r.weight >= -50 && r.weight <= 50, "weighting %d", r.weight);
        } else if constexpr (std::is_same_v<T, c::Tune>) {
            FUZZ_CHECK(r.seconds >= 0 && r.seconds <= 10, "tune for %d s", r.seconds);
        } else if constexpr (std::is_same_v<T, c::PttDelay>) {
            FUZZ_CHECK(r.ms >= 0 && r.ms <= 50, "PTT delay %d ms", r.ms);
        } else if constexpr (std::is_same_v<T, c::Reply>) {
            FUZZ_CHECK(r.text.size() <= c::kMaxDatagram, "a reply of %lld bytes", static_cast<long long>(r.text.size()));
        }
    }, request);

    // The keyer's answers: the pot set to a base and range, asked or not.
    w::Answers answers;
    const int base = 5 + data[0] % 16, range = 10 + (data[0] >> 4) % 16;
    answers.wrote(QByteArray("\x05", 1) + char(base) + char(range) + char(0));
    const bool asked = data[0] & 1;
    if (asked)
        answers.wrote(w::kReadPot);
    const w::ReadBack back = answers.read(bytes);
    if (back.speedLpm) {
        FUZZ_CHECK(asked, "a pot reading of %d LPM nobody asked for", *back.speedLpm);
        FUZZ_CHECK(*back.speedLpm >= base * 5 && *back.speedLpm <= (base + range) * 5, "%d LPM from a pot of %d to %d WPM",
                   *back.speedLpm, base, base + range);
    }
    return 0;
}
