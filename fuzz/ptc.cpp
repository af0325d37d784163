// The PTC-II's received stream on any bytes, cut into reads at the first
// byte's choice: every status comes from an RS, the text never holds more
// characters than came, and the stream read in one piece (a block, which
// reports only its last status) ends in the same transmit state. Text for
// the air never carries a byte that acts on the controller.
#include "fuzz/check.h"
#include "sidecar/digital/ptc.h"

#include <QString>

#include <cstdint>

namespace ptc = tev::digital::ptc;

namespace {

struct Seen {
    std::vector<bool> statuses;
    qsizetype characters = 0;
};

Seen readAll(QByteArrayView bytes, qsizetype piece)
{
    ptc::Receiver receiver;
    Seen seen;
    for (qsizetype at = 0; at < bytes.size(); at += piece)
        for (const ptc::Event &e : receiver.SCSPTC_DatenEmpfang(bytes.sliced(at, std::min(piece, bytes.size() - at))).events) {
            if (e.transmitting)
                seen.statuses.push_back(*e.transmitting);
            seen.characters += e.text.size();
        }
    return seen;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArrayView bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    const qsizetype piece = 1 + data[0] % 16;
    const Seen cut = readAll(bytes, piece), whole = readAll(bytes, std::max<qsizetype>(1, bytes.size()));
    FUZZ_CHECK(qsizetype(cut.statuses.size()) <= bytes.count(ptc::kStatusHeader), "%zu statuses from %lld RS",
               cut.statuses.size(), static_cast<long long>(bytes.count(ptc::kStatusHeader)));
    FUZZ_CHECK(cut.characters <= bytes.size() && whole.characters <= bytes.size(), "more text than bytes");
    FUZZ_CHECK(cut.statuses.empty() == whole.statuses.empty()
                   && (cut.statuses.empty() || cut.statuses.back() == whole.statuses.back()),
               "reads of %lld bytes end in another transmit state than one read", static_cast<long long>(piece));

    const QByteArray air = ptc::airText(QString::fromLatin1(bytes));
    for (const char c : air)
        FUZZ_CHECK(uchar(c) >= 32 || c == '\r' || c == '\n', "byte %d for the air", int(uchar(c)));
    return 0;
}
