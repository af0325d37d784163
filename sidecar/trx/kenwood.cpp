// Kenwood: text commands ending in ';'. The IF answer carries the frequency
// in hertz (characters 3 to 13), the mode (character 30) and the VFO in use
// (character 31); the radio is read one poll period after it was asked.
#include "sidecar/trx/radio.h"

#include <array>

namespace tev::trx {
namespace {

struct ModeCode {
    char code;
    const char *name;
};
constexpr std::array<ModeCode, 6> kReadModes{
    {{'1', "LSB"}, {'2', "USB"}, {'3', "CW"}, {'4', "FM"}, {'5', "AM"}, {'6', "RTTY"}}};

struct ModeCommand {
    const char *name;
    const char *command;
};
constexpr std::array<ModeCommand, 8> kModeCommands{{{"LSB", "MD1;"}, {"USB", "MD2;"}, {"CW", "MD3;"}, {"FM", "MD4;"},
                                                    {"AM", "MD5;"}, {"RTTY", "MD6;"}, {"FSK", "MD6;"}, {"SSB", "MD2;"}}};

class Kenwood final : public RadioProtocol {
public:
    Poll poll() override { return {"IF;", true}; }

    Reading read(QByteArrayView t) override
    {
        if (t.size() <= 30 || !t.startsWith("IF"))
            return {};
        auto c = [&](int i) { return QChar(t[i - 1]); };   // characters count from 1
        Reading r;
        r.setFrequency(ifAnswerFrequency(t));
        m_vfo = c(31) == u'0' ? u'A' : u'B';
        for (const ModeCode &m : kReadModes)
            if (t[29] == m.code)
                r.mode = QLatin1String(m.name);
        return r;
    }

    Steps setFrequency(QStringView text, int vfo) override
    {
        QString d = digitsOf(text);
        if (d.isEmpty())
            return {};
        if (d.size() == 5 && (d.startsWith(u'3') || d.startsWith(u'7')))
            d = padDigits(d, {{5, 4, 2}});
        d = padDigits(d, {{7, 3, 1}, {6, 3, 2}, {5, 3, 3}, {4, 4, 3}});   // eleven digits of hertz
        if (m_vfo.isNull())
            return {};   // the VFO in use is not known before the first answer
        const bool a = (m_vfo == u'A') == (vfo == 1);
        return {{QByteArray(a ? "FA" : "FB") + d.toLatin1() + ';'}};
    }

    QByteArray setMode(QStringView mode) override
    {
        for (const ModeCommand &m : kModeCommands)
            if (mode == QLatin1String(m.name))
                return m.command;
        return {};
    }

    QByteArray clearRit() override { return "RC;"; }

private:
    QChar m_vfo;   // Kenwood_VFO: 'A', 'B', or none before the first answer
};

} // namespace

std::unique_ptr<RadioProtocol> makeKenwood() { return std::make_unique<Kenwood>(); }

} // namespace tev::trx
