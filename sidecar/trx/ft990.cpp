// Yaesu FT990: the status block has the frequency in bytes 6-8 (10 Hz
// steps) and the mode in byte 13; the other VFO is reached by selecting VFO B,
// setting, and selecting VFO A again.
#include "sidecar/trx/yaesu.h"

namespace tev::trx {
namespace {

using namespace yaesu;

class Ft990 final : public RadioProtocol {
public:
    Poll poll() override { return {command({0x00, 0x00, 0x00, 0x00, 0x10}), true}; }

    Reading read(QByteArrayView t) override
    {
        if (t.size() < 22)
            return {};
        const Block b{t, 14};
        return {reported(b.number(6, 8), 1),
                modeName(b(13) & 0x0F, {{0, "LSB"}, {1, "USB"}, {2, "CW"}, {3, "AM"}, {4, "FM"}, {5, "RTTY"}, {6, "PKT"}})};
    }

    Steps setFrequency(QStringView text, int vfo) override
    {
        const auto d = eightDigits(text, true);
        if (!d)
            return {};
        return setWithVfoSelect(*d, vfo);
    }

    QByteArray setMode(QStringView mode) override
    {
        return command({0, 0, 0, modeValue(mode, {{"LSB", 0}, {"USB", 1}, {"SSB", 1}, {"CW", 3}, {"AM", 4},
                                                  {"FM", 6}, {"RTTY", 0}, {"PKT", 0}}), 0x0C});
    }

    QByteArray clearRit() override { return command({0, 0, 0, 0xFF, 0x09}); }
};

} // namespace

std::unique_ptr<RadioProtocol> makeFt990() { return std::make_unique<Ft990>(); }

} // namespace tev::trx
