// Ten-Tec: text commands with the frequency as four binary bytes; "?A" asks,
// the answer "A" + 4 bytes + CR gives the frequency in hertz.
#include "sidecar/trx/radio.h"

#include <array>

namespace tev::trx {
namespace {

struct ModeCommand {
    const char *name;
    const char *command;
};
// SSB sends the same command as USB.
constexpr std::array<ModeCommand, 6> kModeCommands{
    {{"USB", "*M11"}, {"LSB", "*M22"}, {"CW", "*M33"}, {"AM", "*M00"}, {"FM", "*M44"}, {"SSB", "*M11"}}};

class TenTec final : public RadioProtocol {
public:
    Poll poll() override { return {"?A\r", true}; }

    // Byte 0 is the "A" header, and bytes 1 to 4 form a big-endian number. At least eight bytes
    // must have arrived before any of them is read.
    Reading read(QByteArrayView t) override
    {
        if (t.size() < 8)
            return {};
        quint32 n = 0;
        for (int i = 1; i <= 4; ++i) {
            quint8 b = quint8(t[i]);
            if (i == 1 && b == 32)
                b = 0;   // a blank in the first frequency byte counts as 0
            n = (n << 8) | b;
        }
        const QString tenHz = QString::number(n).chopped(1);
        return {pointBeforeLastFour(tenHz), {}};
    }

    Steps setFrequency(QStringView text, int vfo) override
    {
        // "00" is appended first, and then five, six or seven digits are padded out to the eight
        // that packedBcd turns into four bytes: "14.0253" gives "14025300", which becomes 14 02 53
        // 00.
        QString d = digitsOf(text) + QStringLiteral("00");
        if (d.size() == 7)
            d += u'0';
        else if (d.size() == 6)
            d = u'0' + d + u'0';
        else if (d.size() == 5)
            d = QStringLiteral("00") + d + u'0';
        const QByteArray bytes = packedBcd(d);
        // Any other length, such as an empty request that leaves only "00", yields no steps.
        if (d.size() != 8 || bytes.size() != 4)
            return {};
        // VFO 1 uses "*A", and any other value uses "*B".
        return {{QByteArray(vfo == 1 ? "*A" : "*B") + bytes + '\r'}};
    }

    QByteArray setMode(QStringView mode) override
    {
        for (const ModeCommand &m : kModeCommands)
            if (mode == QLatin1String(m.name))
                return QByteArray(m.command) + '\r';
        // An unlisted mode still sends a bare CR rather than nothing.
        return "\r";
    }

    QByteArray clearRit() override { return "*P00\r"; }
};

} // namespace

std::unique_ptr<RadioProtocol> makeTenTec() { return std::make_unique<TenTec>(); }

} // namespace tev::trx
