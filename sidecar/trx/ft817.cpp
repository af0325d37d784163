// Yaesu FT817, FT847, FT857, FT897: the answer is four packed-BCD bytes of
// frequency (10 Hz steps, most significant first) and a mode byte.
#include "sidecar/trx/yaesu.h"

namespace tev::trx {
namespace {

using namespace yaesu;

class Ft817 final : public RadioProtocol {
public:
    // The model name is kept only so startCommand can tell an FT847, the one model that gets a
    // start command.
    explicit Ft817(QStringView type) : m_type(type.toString()) {}

    Poll poll() override { return {command({0x00, 0x00, 0x00, 0x00, 0x03}), true}; }

    Reading read(QByteArrayView t) override
    {
        if (t.size() < 5)
            return {};
        const Block b{t};
        // Example trace: the BCD bytes 01 42 35 00 give "01423500" (14,235,000 Hz in 10 Hz steps).
        // At most two leading zeros are removed, giving "1423500". chopped(1) then drops the tens
        // digit, leaving "142350" for pointBeforeLastFour.
        QString f = byteHex(b(1)) + byteHex(b(2)) + byteHex(b(3)) + byteHex(b(4));
        for (int i = 0; i < 2 && f.startsWith(u'0'); ++i)
            f.remove(0, 1);
        return {pointBeforeLastFour(f.chopped(1)),
                modeName(b(5) & 0x0F, {{0x0, "LSB"}, {0x1, "USB"}, {0x2, "CW"}, {0x3, "CW"}, {0x4, "AM"},
                                       {0x8, "FM"}, {0xA, "RTTY"}, {0xC, "PKT"}})};
    }

    Steps setFrequency(QStringView text, int vfo) override
    {
        const auto d = eightDigits(text, true, 9);
        if (!d)
            return {};
        // On the VFO in use, one command is enough: the digit pairs followed by opcode 0x01.
        const QByteArray set = pairs(*d, {1, 3, 5, 7}) + char(0x01);
        if (vfo == 1)
            return {{set}};
        // For any vfo other than 1, this step goes before and after the set. The first two steps
        // carry true.
        const QByteArray toggle = QByteArray("0000") + char(0x81);   // the parameters are the ASCII zeros
        return {{toggle, true}, {set, true}, {toggle}};
    }

    QByteArray setMode(QStringView mode) override
    {
        // Unlike the other Yaesu commands here, the mode value is the first parameter byte, not
        // the fourth, and the opcode is 0x07.
        return command({modeValue(mode, {{"LSB", 0}, {"USB", 1}, {"SSB", 1}, {"CW", 2}, {"AM", 4}, {"FM", 8},
                                         {"RTTY", 10}, {"PKT", 12}}), 0, 0, 0, 0x07});
    }

    QByteArray clearRit() override { return command({0, 0, 0, 0, 0xF5}); }

    QByteArray startCommand() override
    {
        return m_type == u"FT847" ? command({0, 0, 0, 0, 0}) : QByteArray();   // FT847_CAT_Ein
    }

private:
    QString m_type;
};

} // namespace

std::unique_ptr<RadioProtocol> makeFt817(QStringView type) { return std::make_unique<Ft817>(type); }

} // namespace tev::trx
