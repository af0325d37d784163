// Yaesu FT890, FT900, FT840: the status block has the frequency in bytes
// 3-5 (10 Hz steps) and the mode in the low half of byte 8.
#include "sidecar/trx/yaesu.h"

namespace tev::trx {
namespace {

using namespace yaesu;

class Ft890 final : public RadioProtocol {
public:
    Poll poll() override { return {command({0x00, 0x00, 0x00, 0x02, 0x10}), true}; }

    Reading read(QByteArrayView t) override
    {
        if (t.size() < 8)
            return {};
        const Block b{t, 0};
        return {reported(b.number(3, 5), 1), modeName(b(8) & 0x0F, {{0, "LSB"}, {1, "USB"}, {2, "CW"}, {3, "AM"}, {4, "FM"}})};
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

std::unique_ptr<RadioProtocol> makeFt890() { return std::make_unique<Ft890>(); }

} // namespace tev::trx
