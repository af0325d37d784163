// Yaesu FT920: the status block has the frequency in hertz in bytes 2-5 and
// the mode in the low half of byte 8.
#include "sidecar/trx/yaesu.h"

namespace tev::trx {
namespace {

using namespace yaesu;

class Ft920 final : public RadioProtocol {
public:
    Poll poll() override { return {command({0x00, 0x00, 0x00, 0x02, 0x10}), true}; }

    Reading read(QByteArrayView t) override
    {
        if (t.size() < 10)
            return {};
        const Block b{t, 11};
        return {reported(b.number(2, 5), 2),
                modeName(b(8) & 0x0F, {{0, "SSB"}, {1, "CW"}, {2, "AM"}, {3, "FM"}, {4, "RTTY"}, {5, "RTTY"}, {6, "FM"}})};
    }

    Steps setFrequency(QStringView text, int vfo) override
    {
        const auto d = eightDigits(text, true);
        if (!d)
            return {};
        return {{pairs(*d, {7, 5, 3, 1}) + char(vfo == 1 ? 0x0A : 0x8A)}};
    }

    QByteArray setMode(QStringView mode) override
    {
        return command({0, 0, 0, modeValue(mode, {{"LSB", 0}, {"USB", 1}, {"SSB", 1}, {"CW", 2}, {"AM", 4},
                                                  {"FM", 6}, {"RTTY", 9}, {"PKT", 10}}), 0x0C});
    }

    QByteArray clearRit() override { return command({0, 0, 0, 0xFF, 0x09}); }
};

} // namespace

std::unique_ptr<RadioProtocol> makeFt920() { return std::make_unique<Ft920>(); }

} // namespace tev::trx
