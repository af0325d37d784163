// The Yaesu radios with five-byte commands and a binary status block
// (FT1000/FT1000D, FT1000MP, FT990, FT920, FT890/FT900/FT840, FT100): one
// row each. A status block holds the frequency as a big-endian number in
// some bytes and the mode in one byte; a frequency is set with the four
// packed-BCD pairs and 0A (VFO A) or 8A (VFO B), or, on the radios without
// 8A, by selecting VFO B around the 0A command. Mode: parameter byte and 0C;
// RIT clear: FF 09.
#include "sidecar/trx/yaesu.h"

#include <array>
#include <span>

namespace tev::trx {
namespace {

using namespace yaesu;
using ModeName = std::pair<quint8, const char *>;

// How the status block's number becomes the reported frequency.
enum class Scale {
    TenHertz,          // steps of 10 Hz
    Hertz,             // hertz
    ShiftedTenHertz,   // 10 Hz steps, four bits up (FT1000MP)
    QuarterHertz,      // steps of 1.25 Hz (FT100): N x 5 / 4 hertz
};

enum class OtherVfo { Byte8A, SelectB };

struct FiveByteModel {
    const char *name;
    quint8 pollSelector;   // the fourth byte of the status request
    int minimum;           // bytes a status block needs
    int frequencyFirst, frequencyLast;
    Scale scale;
    int modeByte;
    quint8 modeMask;
    std::span<const ModeName> readModes;
    bool vhfDigits;        // the 144/145/43 digit rule
    OtherVfo otherVfo;
    std::span<const ModeValue> setModes;
    bool rit;
};

constexpr std::array<ModeName, 7> kReadFt1000{{{0, "LSB"}, {1, "USB"}, {2, "CW"}, {3, "AM"}, {4, "FM"}, {5, "RTTY"}, {6, "PKT"}}};
constexpr std::array<ModeName, 7> kReadFt920{{{0, "SSB"}, {1, "CW"}, {2, "AM"}, {3, "FM"}, {4, "RTTY"}, {5, "RTTY"}, {6, "FM"}}};
constexpr std::array<ModeName, 5> kReadFt890{{{0, "LSB"}, {1, "USB"}, {2, "CW"}, {3, "AM"}, {4, "FM"}}};
constexpr std::array<ModeName, 8> kReadFt100{{{0, "LSB"}, {1, "USB"}, {2, "CW"}, {3, "CW"}, {4, "AM"}, {5, "RTTY"}, {6, "FM"}, {7, "FM"}}};

constexpr std::array<ModeValue, 8> kSetFt1000{{{"LSB", 0}, {"USB", 1}, {"SSB", 1}, {"CW", 3}, {"AM", 4}, {"FM", 6}, {"RTTY", 8}, {"PKT", 10}}};
constexpr std::array<ModeValue, 8> kSetFt990{{{"LSB", 0}, {"USB", 1}, {"SSB", 1}, {"CW", 3}, {"AM", 4}, {"FM", 6}, {"RTTY", 0}, {"PKT", 0}}};
constexpr std::array<ModeValue, 8> kSetFt920{{{"LSB", 0}, {"USB", 1}, {"SSB", 1}, {"CW", 2}, {"AM", 4}, {"FM", 6}, {"RTTY", 9}, {"PKT", 10}}};
constexpr std::array<ModeValue, 8> kSetFt100{{{"LSB", 0}, {"USB", 1}, {"SSB", 1}, {"CW", 2}, {"AM", 4}, {"FM", 6}, {"RTTY", 5}, {"PKT", 0}}};

// The FT990's all-data block: three flag bytes, the channel, the band-pass
// byte, the frequency in bytes 6 to 8, status, two offset bytes, the mode in 12.
// name     poll  min freq  scale                  mode mask  read         vhf    other VFO         set         RIT
constexpr std::array<FiveByteModel, 6> kModels{{
    {"FT1000",   0x02, 15, 2, 4, Scale::TenHertz,        8, 0xFF, kReadFt1000, false, OtherVfo::Byte8A,  kSetFt1000, true},
    {"FT1000MP", 0x02, 16, 2, 5, Scale::ShiftedTenHertz, 8, 0x0F, kReadFt1000, false, OtherVfo::Byte8A,  kSetFt1000, true},
    {"FT990",    0x00, 22, 6, 8, Scale::TenHertz,       12, 0x0F, kReadFt1000, true,  OtherVfo::SelectB, kSetFt990,  true},
    {"FT920",    0x02, 10, 2, 5, Scale::Hertz,           8, 0x0F, kReadFt920,  true,  OtherVfo::Byte8A,  kSetFt920,  true},
    {"FT890",    0x02, 8,  3, 5, Scale::TenHertz,        8, 0x0F, kReadFt890,  true,  OtherVfo::SelectB, kSetFt990,  true},
    {"FT100",    0x00, 10, 2, 5, Scale::QuarterHertz,    6, 0x0F, kReadFt100,  true,  OtherVfo::SelectB, kSetFt100,  false},
}};

QString reportedFrequency(quint32 n, Scale scale)
{
    switch (scale) {
    case Scale::TenHertz: return reported(n, 1);
    case Scale::Hertz: return reported(n, 2);
    case Scale::ShiftedTenHertz: return reported((n >> 4) & 0xFFFFFF, 1);
    case Scale::QuarterHertz: return reported(quint64(n) * 5 / 4, 2);   // whole hertz
    }
    return {};
}

class FiveByte final : public RadioProtocol {
public:
    explicit FiveByte(const FiveByteModel &m) : m(m) {}

    Poll poll() override { return {command({0x00, 0x00, 0x00, m.pollSelector, 0x10}), true}; }

    Reading read(QByteArrayView t) override
    {
        if (t.size() < m.minimum)
            return {};
        const Block b{t};
        return {reportedFrequency(b.number(m.frequencyFirst, m.frequencyLast), m.scale),
                modeName(b(m.modeByte) & m.modeMask, m.readModes)};
    }

    Steps setFrequency(QStringView text, int vfo) override
    {
        const auto d = eightDigits(text, m.vhfDigits);
        if (!d)
            return {};
        if (m.otherVfo == OtherVfo::SelectB)
            return setWithVfoSelect(*d, vfo);
        return {{pairs(*d, {7, 5, 3, 1}) + char(vfo == 1 ? 0x0A : 0x8A)}};
    }

    QByteArray setMode(QStringView mode) override { return command({0, 0, 0, modeValue(mode, m.setModes), 0x0C}); }

    QByteArray clearRit() override { return m.rit ? command({0, 0, 0, 0xFF, 0x09}) : QByteArray(); }

private:
    const FiveByteModel &m;
};

} // namespace

std::unique_ptr<RadioProtocol> makeYaesuFiveByte(QStringView model)
{
    for (const FiveByteModel &m : kModels)
        if (model == QLatin1String(m.name))
            return std::make_unique<FiveByte>(m);
    return nullptr;
}

} // namespace tev::trx
