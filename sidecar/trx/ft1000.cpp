// Yaesu FT1000, FT1000D and FT1000MP. The FT1000/FT1000D status block has
// the frequency in bytes 2-4 (10 Hz steps); the FT1000MP's is shifted by four
// bits across bytes 2-5 and may carry blanks for zeros.
#include "sidecar/trx/yaesu.h"

namespace tev::trx {
namespace {

using namespace yaesu;

class Ft1000 final : public RadioProtocol {
public:
    explicit Ft1000(bool mp) : m_mp(mp) {}

    Poll poll() override { return {command({0x00, 0x00, 0x00, 0x02, 0x10}), true}; }

    Reading read(QByteArrayView t) override
    {
        static const std::initializer_list<std::pair<quint8, const char *>> kModes{
            {0, "LSB"}, {1, "USB"}, {2, "CW"}, {3, "AM"}, {4, "FM"}, {5, "RTTY"}, {6, "PKT"}};
        if (!m_mp) {   // FT1000_Datenaufbereiten
            if (t.size() < 15)
                return {};
            const Block b{t, 0};
            return {reported(b.number(2, 4), 1), modeName(b(8), kModes)};
        }
        if (t.size() < 16)   // FT1000MP_Datenaufbereiten
            return {};
        const Block b{t, 16};
        return {reported((b.number(2, 5) >> 4) & 0xFFFFFF, 1), modeName(b(8) & 0x0F, kModes)};
    }

    Steps setFrequency(QStringView text, int vfo) override
    {
        const auto d = eightDigits(text, false);
        if (!d)
            return {};
        return {{pairs(*d, {7, 5, 3, 1}) + char(vfo == 1 ? 0x0A : 0x8A)}};
    }

    QByteArray setMode(QStringView mode) override
    {
        return command({0, 0, 0, modeValue(mode, {{"LSB", 0}, {"USB", 1}, {"SSB", 1}, {"CW", 3}, {"AM", 4},
                                                  {"FM", 6}, {"RTTY", 8}, {"PKT", 10}}), 0x0C});
    }

    QByteArray clearRit() override { return command({0, 0, 0, 0xFF, 0x09}); }

private:
    bool m_mp;
};

} // namespace

std::unique_ptr<RadioProtocol> makeFt1000(bool mpReader) { return std::make_unique<Ft1000>(mpReader); }

} // namespace tev::trx
