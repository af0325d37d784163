// Yaesu FT100: the status block has the frequency in bytes 2-5 in steps of
// 1.25 Hz and the mode in the low half of byte 6; there is no RIT command.
#include "sidecar/trx/yaesu.h"

namespace tev::trx {
namespace {

using namespace yaesu;

class Ft100 final : public RadioProtocol {
public:
    Poll poll() override { return {command({0x00, 0x00, 0x00, 0x00, 0x10}), true}; }

    Reading read(QByteArrayView t) override
    {
        if (t.size() < 10)
            return {};
        const Block b{t, 8};
        const quint64 hertz = quint64(b.number(2, 5)) * 5 / 4;   // N x 1.25
        return {pointBeforeLastFour(QString::number(hertz).chopped(2)),
                modeName(b(6) & 0x0F, {{0, "LSB"}, {1, "USB"}, {2, "CW"}, {3, "CW"}, {4, "AM"}, {5, "RTTY"},
                                       {6, "FM"}, {7, "FM"}})};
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
        return command({0, 0, 0, modeValue(mode, {{"LSB", 0}, {"USB", 1}, {"SSB", 1}, {"CW", 2}, {"AM", 4},
                                                  {"FM", 6}, {"RTTY", 5}, {"PKT", 0}}), 0x0C});
    }

    QByteArray clearRit() override { return {}; }
};

} // namespace

std::unique_ptr<RadioProtocol> makeFt100() { return std::make_unique<Ft100>(); }

} // namespace tev::trx
