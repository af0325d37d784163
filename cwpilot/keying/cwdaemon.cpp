#include "cwpilot/keying/cwdaemon.h"

#include <algorithm>
#include <charconv>

namespace tev::keying::cwdaemon {
namespace {

constexpr char kEsc = 27;

// The whole value as a decimal number, blanks and a line end around it allowed.
std::optional<int> number(QByteArrayView text)
{
    const QByteArray t = text.toByteArray().trimmed();
    int value = 0;
    const char *end = t.constData() + t.size();
    const auto [at, ec] = std::from_chars(t.constData(), end, value);
    if (t.isEmpty() || ec != std::errc() || at != end)
        return std::nullopt;
    return value;
}

// A value in [low, high], else the request is ignored.
template <typename R>
Request ranged(QByteArrayView text, int low, int high)
{
    const std::optional<int> v = number(text);
    if (!v || *v < low || *v > high)
        return Ignored{};
    return R{*v};
}

Message message(QByteArrayView text)
{
    Message m;
    const qsizetype caret = text.indexOf('^');
    if (caret >= 0) {
        text = text.first(caret);
        m.reply = text.toByteArray();
    }
    for (char c : text) {
        switch (c) {
        case '+': m.items.push_back({Item::Faster, {}}); break;
        case '-': m.items.push_back({Item::Slower, {}}); break;
        case '~': m.items.push_back({Item::HalfSpace, {}}); break;
        case '\r':
        case '\n': break;   // a line end some clients add
        default:
            m.items.push_back({prosign(QChar::fromLatin1(c)) ? Item::Prosign : Item::Character, QChar::fromLatin1(c)});
            break;
        }
    }
    return m;
}

} // namespace

const Prosign *prosign(QChar character)
{
    for (const Prosign &p : kProsigns)
        if (character == QLatin1Char(p.sign))
            return &p;
    return nullptr;
}

Request parse(QByteArrayView datagram)
{
    datagram = datagram.first(std::min(datagram.size(), kMaxDatagram));
    if (datagram.isEmpty())
        return Ignored{};
    if (datagram.front() != kEsc)
        return message(datagram);
    if (datagram.size() < 2)
        return Ignored{};
    const QByteArrayView value = datagram.sliced(2);
    switch (datagram[1]) {
    case '0': return Reset{};
    case '2': return ranged<Speed>(value, 4, 60);
    case '3': return ranged<Tone>(value, 0, 4000);
    case '4': return Abort{};
    case '7': return ranged<Weight>(value, -50, 50);
    case 'a': {
        const std::optional<int> on = number(value);
        return on && (*on == 0 || *on == 1) ? Request(Ptt{*on == 1}) : Request(Ignored{});
    }
    case 'c': return ranged<Tune>(value, 0, 10);
    case 'd': {   // too long is clipped, negative or not a number ignored
        const std::optional<int> ms = number(value);
        return ms && *ms >= 0 ? Request(PttDelay{std::min(*ms, 50)}) : Request(Ignored{});
    }
    case 'h': return Reply{datagram.sliced(1).toByteArray()};
    default: return Ignored{};
    }
}

CwTiming weighted(CwTiming timing, int weight)
{
    // Never so much that a dot or the space after it would vanish.
    timing.weight = std::clamp(weight / 100.0, -timing.dot / 2, timing.dot / 2);
    return timing;
}

} // namespace tev::keying::cwdaemon
