// ICOM CI-V: FE FE <to> <from> <cmd> [data...] FD. We are the controller
// E0; the radio answers us, and broadcasts frequency and mode changes to 00
// on its own (transceive). Frequencies are packed BCD, least significant
// byte first: five bytes, or four for the oldest radios (address 04).
#include "common/utilities.h"
#include "sidecar/trx/radio.h"

#include <array>

namespace tev::trx {
namespace {

constexpr quint8 kController = 0xE0;
constexpr quint8 kBroadcast = 0x00;
enum : quint8 { FrequencyBroadcast = 0x00, ModeBroadcast = 0x01, ReadFrequency = 0x03, SetFrequency = 0x05,
                SetMode = 0x06, VfoCommand = 0x07 };
constexpr quint8 kExchangeVfos = 0xB0;
constexpr quint8 kFilter = 0x01;

struct ModeByte {
    quint8 value;
    const char *name;
};
constexpr std::array<ModeByte, 8> kReadModes{{{0x00, "LSB"}, {0x20, "LSB"}, {0x01, "USB"}, {0x02, "AM"},
                                              {0x03, "CW"}, {0x04, "RTTY"}, {0x05, "FM"}, {0x06, "W-FM"}}};
struct ModeSet {
    const char *name;
    quint8 value;
};
constexpr std::array<ModeSet, 7> kSetModes{{{"LSB", 0x00}, {"USB", 0x01}, {"SSB", 0x01}, {"AM", 0x02},
                                            {"CW", 0x03}, {"RTTY", 0x04}, {"FM", 0x05}}};

} // namespace

QByteArray civFrame(quint8 to, quint8 from, QByteArrayView body)
{
    QByteArray f("\xFE\xFE", 2);
    f.append(char(to)).append(char(from)).append(body).append('\xFD');
    return f;
}

namespace {

class Icom final : public RadioProtocol {
public:
    explicit Icom(QStringView address)
        : m_radio(quint8(address.toUInt(nullptr, 16))), m_fourBytes(address == u"04" || address == u"4")
    {
    }

    Poll poll() override { return {frame({ReadFrequency}), false}; }
    // A band key sends the frequency and the mode frames together, and only
    // the last 13 bytes of a tick are read: the frequency comes a poll later.
    int pollsPerState() const override { return 2; }

    Reading read(QByteArrayView received) override
    {
        const QByteArrayView t = received.size() > 13 ? received.last(13) : received;
        Reading r;
        const int bytes = m_fourBytes ? 4 : 5;
        qsizetype p = t.indexOf(header(kBroadcast, FrequencyBroadcast));
        if (p < 0)
            p = t.indexOf(header(kController, ReadFrequency));
        if (p >= 0 && p + 5 + bytes <= t.size()) {
            auto b = [&](int i) { return byteHex(quint8(t[p + 5 + i - 1])); };   // data bytes count from 1
            QString f = m_fourBytes ? b(4) + u'.' + b(3) + b(2) : b(5) + b(4) + u'.' + b(3) + b(2);
            for (int i = 0; i < 3 && f.startsWith(u'0'); ++i)
                f.remove(0, 1);
            r.setFrequency(f);
        }
        const qsizetype m = t.indexOf(header(kBroadcast, ModeBroadcast));
        if (m >= 0 && m + 5 < t.size())
            for (const ModeByte &mode : kReadModes)
                if (quint8(t[m + 5]) == mode.value)
                    r.mode = QLatin1String(mode.name);
        return r;
    }

    Steps setFrequency(QStringView text, int vfo) override
    {
        QString d = digitsOf(text);
        if (d.size() == 5 && (d.startsWith(u'3') || d.startsWith(u'7')))
            d = padDigits(d, {{5, 3, 2}});
        d = padDigits(d, {{7, 2, 1}, {6, 2, 2}, {5, 2, 3}, {4, 3, 3}});   // ten digits of hertz
        if (d.size() < 4 || d.size() > 10)
            return {};
        if (m_fourBytes)
            d = d.right(8);
        const int pairs = m_fourBytes ? 4 : 5;
        QByteArray data;
        for (int i = pairs - 1; i >= 0; --i) {   // least significant pair first
            const QString pair = d.mid(2 * i, 2);
            bool ok = false;
            const uint b = pair.toUInt(&ok, 16);
            if (!ok)
                throw AppError(5, QStringLiteral("Invalid procedure call or argument: frequency %1").arg(text.toString()));
            data.append(char(b));
        }
        const QByteArray set = frame(QByteArray(1, char(SetFrequency)) + data);
        if (vfo != 2)
            return {{set}};
        // The other VFO: exchange, set, exchange back.
        const QByteArray exchange = frame({VfoCommand, kExchangeVfos});
        return {{exchange, true}, {set, true}, {exchange}};
    }

    QByteArray setMode(QStringView mode) override
    {
        quint8 value = 0x00;
        for (const ModeSet &m : kSetModes)
            if (mode == QLatin1String(m.name))
                value = m.value;
        return frame({SetMode, value, kFilter});
    }

    QByteArray clearRit() override { return {}; }

private:
    QByteArray frame(std::initializer_list<quint8> body) const
    {
        QByteArray b;
        for (quint8 x : body)
            b.append(char(x));
        return frame(b);
    }
    QByteArray frame(const QByteArray &body) const { return civFrame(m_radio, kController, body); }
    QByteArray header(quint8 to, quint8 command) const
    {
        return QByteArray("\xFE\xFE", 2) + char(to) + char(m_radio) + char(command);
    }

    quint8 m_radio;
    bool m_fourBytes;
};

} // namespace

std::unique_ptr<RadioProtocol> makeIcom(QStringView address) { return std::make_unique<Icom>(address); }

} // namespace tev::trx
