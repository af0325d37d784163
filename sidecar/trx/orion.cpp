// Ten-Tec Orion: text commands; the poll asks for the mode and the frequency
// in turn, the mode first. Frequencies go both ways in hertz (*AF14025300,
// @AF14025300).
#include "common/logging.h"
#include "sidecar/trx/radio.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tev::trx {
namespace {

constexpr qsizetype kFrequencyPlaces = 8;   // @AF14025300

struct ModeCode {
    char code;
    const char *name;
};
constexpr std::array<ModeCode, 7> kReadModes{
    {{'0', "USB"}, {'1', "LSB"}, {'2', "CW"}, {'3', "CW"}, {'4', "AM"}, {'5', "FM"}, {'6', "FSK"}}};

struct ModeCommand {
    const char *name;
    const char *command;
};
constexpr std::array<ModeCommand, 8> kModeCommands{{{"USB", "*RMM0"}, {"LSB", "*RMM1"}, {"CW", "*RMM2"}, {"AM", "*RMM4"},
                                                    {"FM", "*RMM5"}, {"RTTY", "*RMM6"}, {"FSK", "*RMM6"}, {"SSB", "*RMM0"}}};

bool startsWithAny(QStringView d, std::initializer_list<const char *> heads)
{
    for (const char *h : heads)
        if (d.startsWith(QLatin1String(h)))
            return true;
    return false;
}

class Orion final : public RadioProtocol {
public:
    Poll poll() override
    {
        m_askMode = !m_askMode;
        return {m_askMode ? QByteArray("?RMM\r") : QByteArray("?AF\r"), true};
    }
    int pollsPerState() const override { return 2; }

    Reading read(QByteArrayView received) override
    {
        QByteArray t = received.toByteArray();
        if (t.toUpper().contains("AF")) {
            t.replace("@AF", "").replace("\r", "");
            // The field is eight places wide; a radio may pad it with blanks
            // instead of zeros ("@AF 7025300").
            for (qsizetype i = 0; i < t.size() && t[i] == ' '; ++i)
                t[i] = '0';
            // More places than the field has is a garbled answer, not a frequency in the gigahertz.
            if (t.isEmpty() || t.size() > kFrequencyPlaces
                || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; })) {
                qCWarning(lcTrx) << "the radio answered no frequency:" << received.toByteArray();
                return {};
            }
            if (t.size() > 5)
                t.chop(2);
            return {pointBeforeLastFour(QString::fromLatin1(t)), {}};
        }
        if (t.contains("RMM")) {
            t.replace("@RMM", "").replace("\r", "");
            if (t.size() == 1)
                for (const ModeCode &m : kReadModes)
                    if (t[0] == m.code)
                        return {{}, QLatin1String(m.name)};
        }
        return {};
    }

    Steps setFrequency(QStringView text, int vfo) override
    {
        const QString d = digitsOf(text);
        QString r = d;
        if (d.size() == 6) {
            r = d.left(2) + u'.' + d.right(4);
        } else if (d.size() == 5) {
            if (startsWithAny(d, {"3", "7"}) || startsWithAny(d, {"18", "19"}))
                r = d.left(1) + u'.' + d.right(4);
            else if (startsWithAny(d, {"10", "14", "21", "24", "28", "29", "50", "51", "52"}))
                r = d.left(2) + u'.' + d.right(3);
        } else if (d.size() == 4 && startsWithAny(d, {"1", "3", "7"})) {
            r = d.left(1) + u'.' + d.right(3);
        }
        if (r.size() > 7)
            return {};
        // The radio takes the frequency in hertz: *AF14025300.
        qint64 hertz = 0;
        if (r.contains(u'.'))
            hertz = std::llround(r.toDouble() * 1e6);
        else if (d.size() == 7)
            hertz = d.toLongLong() * 10;   // 10 Hz steps: 07025.30
        if (hertz <= 0)
            return {};
        return {{QByteArray(vfo == 1 ? "*AF" : "*BF") + QByteArray::number(hertz) + '\r'}};
    }

    QByteArray setMode(QStringView mode) override
    {
        for (const ModeCommand &m : kModeCommands)
            if (mode == QLatin1String(m.name))
                return QByteArray(m.command) + '\r';
        return {};
    }

    QByteArray clearRit() override { return "*RMR0\r"; }

private:
    bool m_askMode = false;   // Orion_Poll_Toggle: the first poll asks for the mode
};

} // namespace

std::unique_ptr<RadioProtocol> makeOrion() { return std::make_unique<Orion>(); }

} // namespace tev::trx
