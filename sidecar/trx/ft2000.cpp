// Yaesu FT2000: text commands like the FTDX9000 with its own digit rules and
// mode letters.
#include "sidecar/trx/radio.h"

#include <array>

namespace tev::trx {
namespace {

struct ModeCode {
    char code;
    const char *name;
};
// Several codes share a name, so '3' and '7' both read as CW. A code not listed leaves the mode as
// a fresh Reading has it.
constexpr std::array<ModeCode, 12> kReadModes{{{'1', "LSB"}, {'2', "USB"}, {'3', "CW"}, {'4', "FM"}, {'5', "AM"},
                                               {'6', "RTTY"}, {'7', "CW"}, {'8', "RTTY"}, {'9', "RTTY"}, {'A', "PKT"},
                                               {'B', "FM"}, {'C', "PKT"}}};
struct ModeCommand {
    const char *name;
    const char *command;
};
// SSB sends USB's command and FSK sends RTTY's. setMode returns an empty array for any other name.
constexpr std::array<ModeCommand, 8> kModeCommands{{{"LSB", "MD01;"}, {"USB", "MD02;"}, {"SSB", "MD02;"},
                                                    {"CW", "MD03;"}, {"FM", "MD04;"}, {"AM", "MD05;"},
                                                    {"RTTY", "MD06;"}, {"FSK", "MD06;"}}};
// Beginnings of the low bands' kHz forms that need a leading zero.
constexpr std::array<const char *, 11> kLowBandHeads{"18", "19", "35", "36", "37", "38", "39", "70", "71", "72", "73"};

class Ft2000 final : public RadioProtocol {
public:
    Poll poll() override { return {"IF;", true}; }

    Reading read(QByteArrayView t) override
    {
        // An answer shorter than 26 bytes, or one not starting with IF, gives an empty reading.
        // t[20] is the 21st character, the mode code.
        if (t.size() < 26 || !t.startsWith("IF"))
            return {};
        Reading r;
        r.setFrequency(ifAnswerFrequency(t));
        for (const ModeCode &m : kReadModes)
            if (t[20] == m.code)
                r.mode = QLatin1String(m.name);
        return r;
    }

    Steps setFrequency(QStringView text, int vfo) override
    {
        QString d = digitsOf(text);
        if (d.isEmpty())
            return {};
        // The kHz form is checked against every low-band head. For example, 3550 starts with "35",
        // so it gets the extra four- and five-digit padding first.
        bool lowBand = false;
        for (const char *h : kLowBandHeads)
            lowBand = lowBand || d.startsWith(QLatin1String(h));
        if (lowBand)
            d = padDigits(d, {{4, 1, 3}, {5, 1, 2}});
        // These general padding rules apply to every frequency, low band or not.
        d = padDigits(d, {{5, 0, 3}, {6, 0, 2}, {7, 0, 1}});
        // VFO 1 is set with FA and any other vfo value with FB. The padded digits go out as they
        // stand, followed by ';'.
        return {{QByteArray(vfo == 1 ? "FA" : "FB") + d.toLatin1() + ';'}};
    }

    QByteArray setMode(QStringView mode) override
    {
        for (const ModeCommand &m : kModeCommands)
            if (mode == QLatin1String(m.name))
                return m.command;
        return {};
    }

    // One text command clears the RIT, with no VFO step.
    QByteArray clearRit() override { return "RC;"; }
};

} // namespace

std::unique_ptr<RadioProtocol> makeFt2000() { return std::make_unique<Ft2000>(); }

} // namespace tev::trx
