// Yaesu FTDX9000: text commands; the IF answer (27 characters with its ";")
// has the frequency in hertz in characters 6 to 13 and the mode in character 21.
#include "sidecar/trx/radio.h"

#include <array>

namespace tev::trx {
namespace {

struct ModeCode {
    char code;
    const char *name;
};
// '8' reads as BPSK, a name kModeCodes cannot set. Codes not listed leave the mode empty.
constexpr std::array<ModeCode, 13> kReadModes{{{'1', "LSB"}, {'2', "USB"}, {'3', "CW"}, {'4', "FM"}, {'5', "AM"},
                                               {'6', "RTTY"}, {'7', "CW"}, {'8', "BPSK"}, {'9', "RTTY"}, {'A', "PKT"},
                                               {'B', "FM"}, {'C', "PKT"}, {'D', "AM"}}};
struct ModeValue {
    const char *name;
    const char *code;
};
// PKT is set with code 8, which the radio's answer then reads back as BPSK.
constexpr std::array<ModeValue, 8> kModeCodes{{{"LSB", "1"}, {"USB", "2"}, {"SSB", "2"}, {"CW", "3"}, {"FM", "4"},
                                               {"AM", "5"}, {"RTTY", "6"}, {"PKT", "8"}}};

class Ftdx9000 final : public RadioProtocol {
public:
    Poll poll() override { return {"IF;", true}; }

    Reading read(QByteArrayView t) override
    {
        if (t.size() < 27)   // the radio's whole answer, ";" included
            return {};
        // Characters 5-6 and 7-10 (0-based) are the MHz part and the next four digits. For
        // example, "07123456" gives "07.1234", then "7.1234" once the leading zero goes; the last
        // two digits are dropped.
        QString f = QString::fromLatin1(t.sliced(5, 2)) + u'.' + QString::fromLatin1(t.sliced(7, 4));
        if (f.startsWith(u'0'))
            f.remove(0, 1);
        Reading r{f, {}};
        for (const ModeCode &m : kReadModes)
            if (t[20] == m.code)
                r.mode = QLatin1String(m.name);
        return r;
    }

    Steps setFrequency(QStringView text, int vfo) override
    {
        QString d = digitsOf(text);
        // A five-digit number beginning with 3 or 7 gets an extra padding rule before the general
        // ones.
        if (d.size() == 5 && (d.startsWith(u'3') || d.startsWith(u'7')))
            d = padDigits(d, {{5, 1, 2}});
        d = padDigits(d, {{7, 0, 1}, {6, 0, 2}, {5, 0, 3}, {4, 1, 3}});   // eight digits of hertz
        // Anything padded to fewer than four or more than eight digits sends nothing.
        if (d.size() < 4 || d.size() > 8)
            return {};
        return {{QByteArray(vfo == 1 ? "FA" : "FB") + d.toLatin1() + ';'}};
    }

    QByteArray setMode(QStringView mode) override
    {
        for (const ModeValue &m : kModeCodes)
            if (mode == QLatin1String(m.name))
                return QByteArray("MD0") + m.code + ';';
        // An unknown mode still sends a command: MD0 with no code.
        return "MD0;";
    }

    // This radio clears the RIT with RU0000;, not the RC; the FT2000 uses.
    QByteArray clearRit() override { return "RU0000;"; }
};

} // namespace

std::unique_ptr<RadioProtocol> makeFtdx9000() { return std::make_unique<Ftdx9000>(); }

} // namespace tev::trx
