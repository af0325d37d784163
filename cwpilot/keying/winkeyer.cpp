#include "cwpilot/keying/winkeyer.h"

#include <cmath>

namespace tev::keying::winkey {
namespace {

QByteArray command(std::initializer_list<int> bytes)
{
    QByteArray c;
    for (int b : bytes)
        c.append(char(quint8(b)));
    return c;
}

} // namespace

Settings Settings::windowDefaults()
{
    Settings s;
    s.farns = 0;
    return s;
}

quint8 modeByte(const Settings &s)
{
    int m = 0;
    switch (s.keyerMode) {
    case 1: m += 16; break;   // Iambic A
    case 3: m += 32; break;   // Ultimatic
    case 4: m += 48; break;   // bug keyer
    default: break;           // Iambic B
    }
    if (s.paddleWatchdog != 1)
        m += 128;
    if (s.paddleSwap == 1)
        m += 8;
    if (s.autospace == 1)
        m += 2;
    if (s.contestSpacing == 1)
        m += 1;
    return quint8(m);
}

std::optional<quint8> pin5Byte(int pin5)
{
    switch (pin5) {
    case 1: return 0x05;
    case 2: return 0x06;
    case 3: return 0x08;
    default: return std::nullopt;
    }
}

QByteArray speedCommand(int speedControl, int cwSpeed)
{
    return speedControl == 2 ? command({0x02, 0x00}) : command({0x02, int(std::lround(cwSpeed / 5.0))});
}

std::vector<QByteArray> settingsCommands(const Settings &s, int cwSpeed)
{
    std::vector<QByteArray> c{
        speedCommand(s.speedControl, cwSpeed),
        command({0x05, s.minPot, s.maxPot - s.minPot, 0xFF}),
        command({0x03, s.weighting}),
        command({0x17, s.ditDah}),
        command({0x04, s.pttLead, s.pttTail}),
        command({0x0D, s.farns}),
        command({0x11, s.kComp}),
        command({0x10, s.extension}),
        command({0x12, s.paddleSwitchpoint}),
        command({0x01, s.sidetone}),
    };
    if (const auto pin = pin5Byte(s.pin5))
        c.push_back(command({0x09, *pin}));
    c.push_back(command({0x0E, modeByte(s)}));
    return c;
}

std::vector<QByteArray> messageBytes(quint32 msg, quint64 w)
{
    switch (msg) {
    case 2040:
        if (w == 1 || w == 0)
            return {command({0x09, 0x00}), command({0x18, int(w)})};
        return {command({0x09, 0x00})};
    case 2041: {
        QChar c = w <= 0xFFFF ? QChar(char16_t(w)).toUpper() : QChar();
        if (c == u'_')
            c = u' ';
        // Printable characters only: a control code would be a command to the keyer.
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return {};
        return {QByteArray(1, char(c.unicode()))};
    }
    case 2042:
        return w <= 0xFF ? std::vector<QByteArray>{command({0x02, int(w)})} : std::vector<QByteArray>{};
    case 2043:
        return {command({0x0A}), command({0x18, 0x00})};
    case 2044:
        return w <= 0xFF ? std::vector<QByteArray>{command({0x00, int(w)})} : std::vector<QByteArray>{};
    case 2045:
        if (w == 1 || w == 0)
            return {command({0x0B, int(w)})};
        return {};
    default:
        return {};
    }
}

void Answers::wrote(QByteArrayView c)
{
    if (c.isEmpty())
        return;
    const quint8 first = quint8(c[0]);
    if (first == 0x05 && c.size() >= 3) {
        m_potBase = quint8(c[1]);
        m_potRange = quint8(c[2]);
    } else if (first == 0x07) {
        ++m_potAsked;
    }
}

ReadBack Answers::read(QByteArrayView bytes)
{
    // A read may hold several answers (the pot's from the last tick, then a
    // status): every byte counts, the last of each kind is the news.
    ReadBack r;
    for (char c : bytes) {
        const quint8 b = quint8(c);
        if (b >= 128 && b <= 191) {
            const int pot = b - 128;
            if (m_potAsked == 0 || pot > m_potRange) {
                r.askPot = true;   // news nobody asked for, or not a pot's value: ask
                continue;
            }
            --m_potAsked;
            r.speedLpm = 5 * (m_potBase + pot);
        } else if (b >= 192) {
            r.busy = (b & 4) != 0;
            r.xoff = (b & 1) != 0;
            r.sawBusy = r.sawBusy || *r.busy;
            r.idleAtEnd = !*r.busy;
        }
    }
    // A request whose answer was lost must not make a later stray byte count.
    if (r.askPot)
        m_potAsked = 0;
    return r;
}

bool isBuffered(QByteArrayView c)
{
    if (c.isEmpty())
        return false;
    const quint8 first = quint8(c[0]);
    return first >= 0x18;   // 18 to 1F buffered commands, 20 and up text
}

void Outbox::add(const QByteArray &command) { m_commands.push_back(command); }

std::optional<std::int64_t> Outbox::dueAtMs() const
{
    if (m_commands.empty() || m_xoff)
        return std::nullopt;
    return m_freeAtMs;
}

QByteArray Outbox::next(std::int64_t nowMs)
{
    const std::optional<std::int64_t> due = dueAtMs();
    if (!due || nowMs < *due)
        return {};
    QByteArray piece;
    while (!m_commands.empty() && (piece.isEmpty() || piece.size() + m_commands.front().size() <= kPieceBytes)) {
        piece += m_commands.front();
        m_commands.pop_front();
    }
    m_freeAtMs = nowMs + std::int64_t(piece.size() * kByteMs) + kAnswerMs;
    return piece;
}

int boxNumber(const QString &text)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    const bool minus = i < t.size() && t[i] == u'-';
    if (minus)
        ++i;
    long long n = 0;
    for (; i < t.size() && t[i].isDigit() && n < 1000000; ++i)
        n = n * 10 + t[i].digitValue();
    return int(minus ? -n : n);
}

std::vector<QString> Eingabewerte_Pruefen(const SetupTexts &t)
{
    std::vector<QString> failed;
    auto within = [&](const QString &text, int low, int high, const char *message) {
        const int v = boxNumber(text);
        if (v < low || v > high)
            failed.push_back(QLatin1String(message));
    };
    const int minPot = std::max(2, boxNumber(t.minPot)), maxPot = std::min(255, boxNumber(t.maxPot));
    if (minPot >= maxPot)
        failed.push_back(QStringLiteral("Max.WPM >= Min.WPM"));
    within(t.weighting, 10, 90, "Weighting:   Min=10  Max=90");
    within(t.ditDah, 33, 66, "Dah/Dit Ratio:   Min=33  Max=66");
    within(t.pttLead, 0, 250, "PTT Lead [mSec]:   Min=0  Max=250");
    within(t.pttTail, 0, 250, "PTT Tail [mSec]:   Min=0  Max=250");
    if (boxNumber(t.farns) != 0)
        within(t.farns, 10, 99, "Farns [WPM]:   0=off  Min=10  Max=99");
    within(t.kComp, 0, 250, "Keying Compensation [mSec]:   Min=0  Max=250");
    within(t.extension, 0, 250, "1st Extension [mSec]:   Min=0  Max=250");
    within(t.paddleSwitchpoint, 10, 90, "Paddle Switchpoint:   Min=10  Max=90");
    within(t.sidetone, 1, 10, "Sidetone Frequency:   Min=1  Max=10");
    return failed;
}

} // namespace tev::keying::winkey
