/*
 * Emulates a WinKeyer's byte protocol: feed gathers bytes until a command and its parameters are
 * complete, passes admin commands to admin and the rest to command, and queues text for sending
 * while host mode is open. advance spends elapsed time keying the buffer at Morse timing, and feed
 * and advance add a status byte only when it differs from the last one sent. Each step leaves a
 * readable line until takeLines empties them.
 */
#include "tools/winkeysim/simwinkeyer.h"

#include <algorithm>
#include <cctype>

namespace winkeysim {
namespace {

QString hex(const QByteArray &b)
{
    return QString::fromLatin1(b.toHex(' ')).toUpper();
}

// Morse of the characters the keyer sends; anything else is skipped.
const char *morseOf(char c)
{
    static const struct {
        char c;
        const char *code;
    } kTable[] = {
        {'A', ".-"},    {'B', "-..."},  {'C', "-.-."},  {'D', "-.."},   {'E', "."},      {'F', "..-."},  {'G', "--."},
        {'H', "...."},  {'I', ".."},    {'J', ".---"},  {'K', "-.-"},   {'L', ".-.."},   {'M', "--"},    {'N', "-."},
        {'O', "---"},   {'P', ".--."},  {'Q', "--.-"},  {'R', ".-."},   {'S', "..."},    {'T', "-"},     {'U', "..-"},
        {'V', "...-"},  {'W', ".--"},   {'X', "-..-"},  {'Y', "-.--"},  {'Z', "--.."},   {'0', "-----"}, {'1', ".----"},
        {'2', "..---"}, {'3', "...--"}, {'4', "....-"}, {'5', "....."}, {'6', "-...."},  {'7', "--..."}, {'8', "---.."},
        {'9', "----."}, {'/', "-..-."}, {'?', "..--.."}, {'.', ".-.-.-"}, {',', "--..--"}, {'=', "-...-"}, {'+', ".-.-."},
    };
    // Lower-case letters match too; characters outside the table give nullptr, which
    // characterUnits counts as zero time.
    for (const auto &e : kTable)
        if (e.c == std::toupper(static_cast<unsigned char>(c)))
            return e.code;
    return nullptr;
}

} // namespace

int parameterCount(quint8 c)
{
    switch (c) {
    case 0x00: return 1;   // admin: its sub-command, then what that takes
    case 0x01: case 0x02: case 0x03: case 0x06: case 0x09: case 0x0B: case 0x0C: case 0x0D: case 0x0E: case 0x10:
    case 0x11: case 0x12: case 0x14: case 0x16: case 0x17: case 0x18: case 0x19: case 0x1A: case 0x1C: case 0x1D:
        return 1;
    case 0x04: case 0x1B: return 2;
    case 0x05: return 3;
    case 0x0F: return 15;
    default: return 0;     // 07, 08, 0A, 13, 15, 1E, 1F and text
    }
}

int adminParameterCount(quint8 sub)
{
    switch (sub) {
    case 0x00: case 0x04: case 0x0E: case 0x0F: case 0x16: case 0x19: return 1;
    case 0x13: return 2;
    case 0x0D: return 256;
    default: return 0;
    }
}

int characterUnits(char c)
{
    if (c == ' ')
        return 4;   // a word space is seven units, three of them the letter space before
    const char *code = morseOf(c);
    if (!code)
        return 0;
    int units = 0;
    // A dot is 1 unit and a dash 3, each followed by a 1-unit gap; the last gap becomes the 3-unit
    // letter space, so A (.-) takes 2 + 4 - 1 + 3 = 8 units.
    for (const char *p = code; *p; ++p)
        units += (*p == '.' ? 1 : 3) + 1;
    return units - 1 + 3;
}

int SimWinKeyer::sendingWpm() const
{
    // A set speed of 0 lets the pot decide; anything under 5 wpm is raised to 5, which also keeps
    // advance from dividing by zero.
    return std::max(5, m_state.speed > 0 ? m_state.speed : m_state.potWpm);
}

quint8 SimWinKeyer::statusByte() const
{
    return quint8(0xC0 | (busy() ? 0x04 : 0) | (xoff() ? 0x01 : 0));
}

quint8 SimWinKeyer::potByte() const
{
    // The pot reports its offset from potMin, capped at potRange and at 63: potMin 10, range 25
    // and the pot at 20 wpm give 0x8A; at 50 wpm, 0x99.
    return quint8(0x80 | std::clamp(m_state.potWpm - m_state.potMin, 0, std::min(63, m_state.potRange)));
}

QStringList SimWinKeyer::takeLines()
{
    QStringList l;
    l.swap(m_lines);
    return l;
}

void SimWinKeyer::report(const QByteArray &c, const QString &what)
{
    m_lines << QStringLiteral("cmd %1 %2").arg(hex(c), what).trimmed();
}

QByteArray SimWinKeyer::feed(const QByteArray &bytes)
{
    QByteArray answer;
    for (char b : bytes) {
        m_pending.append(b);
        const quint8 first = quint8(m_pending[0]);
        // Each text byte is complete on its own; with host mode closed it is dropped without a
        // line, and a full buffer counts it as lost.
        if (first >= 0x20 && first <= 0x7F) {   // text
            if (m_state.hostOpen && m_state.buffer.size() >= m_bufferSize) {
                ++m_state.lost;
                m_lines << QStringLiteral("lost %1: buffer full").arg(QChar(first));
            } else if (m_state.hostOpen) {
                m_state.buffer.append(m_pending);
                m_lines << QStringLiteral("text %1").arg(QChar(first));
            }
            m_pending.clear();
            continue;
        }
        // Bytes from 0x80 upward take no parameters, so they are complete at once and command
        // reports them without a description.
        int needed = parameterCount(first);
        // An admin command's length is known only once its sub-command arrives: 00 02 is complete
        // at two bytes, 00 04 xx at three.
        if (first == 0x00 && m_pending.size() >= 2)
            needed += adminParameterCount(quint8(m_pending[1]));
        if (m_pending.size() < 1 + needed)
            continue;
        const QByteArray c = m_pending;
        m_pending.clear();
        // Admin commands are handled even with host mode closed, since host open is itself one of
        // them; all others are then only reported.
        if (first == 0x00)
            admin(c, answer);
        else if (m_state.hostOpen)
            command(c, answer);
        else
            report(c, QStringLiteral("ignored: host mode is closed"));
    }
    // The status byte follows the answers, and only when what feed did changed it.
    return answer + statusChange();
}

QByteArray SimWinKeyer::statusChange()
{
    if (statusByte() == m_lastStatus)
        return {};
    m_lastStatus = statusByte();
    return QByteArray(1, char(m_lastStatus));
}

void SimWinKeyer::admin(const QByteArray &c, QByteArray &answer)
{
    switch (quint8(c[1])) {
    case 0x01:
        // Reset puts every state field back to its default, host mode and buffer included.
        m_state = KeyerState{};
        report(c, QStringLiteral("reset"));
        break;
    case 0x02:
        m_state.hostOpen = true;
        answer.append(char(kVersion));
        report(c, QStringLiteral("host open"));
        break;
    case 0x03:
        m_state.hostOpen = false;
        m_state.buffer.clear();
        report(c, QStringLiteral("host close"));
        break;
    case 0x04:
        answer.append(c[2]);
        report(c, QStringLiteral("echo"));
        break;
    default:
        report(c, QStringLiteral("admin"));
        break;
    }
}

void SimWinKeyer::command(const QByteArray &c, QByteArray &answer)
{
    const auto p = [&](int i) { return int(quint8(c[i])); };
    switch (quint8(c[0])) {
    case 0x01: m_state.sidetone = p(1); report(c, QStringLiteral("sidetone %1").arg(p(1))); break;
    case 0x02: m_state.speed = p(1); report(c, QStringLiteral("speed %1").arg(p(1))); break;
    case 0x03: m_state.weighting = p(1); report(c, QStringLiteral("weighting %1").arg(p(1))); break;
    case 0x04:
        m_state.pttLead = p(1);
        m_state.pttTail = p(2);
        report(c, QStringLiteral("ptt lead %1 tail %2").arg(p(1)).arg(p(2)));
        break;
    case 0x05:
        m_state.potMin = p(1);
        m_state.potRange = p(2);
        report(c, QStringLiteral("pot %1 to %2").arg(p(1)).arg(p(1) + p(2)));
        break;
    case 0x07:
        answer.append(char(potByte()));
        report(c, QStringLiteral("read pot"));
        break;
    case 0x09: m_state.pinConfig = p(1); report(c, QStringLiteral("pins %1").arg(p(1))); break;
    case 0x0A:
        m_state.buffer.clear();
        // Zeroing the remaining time ends the character being keyed too.
        m_sendingMs = 0;
        report(c, QStringLiteral("clear buffer"));
        break;
    case 0x0B: m_state.keyDown = p(1) != 0; report(c, QStringLiteral("key %1").arg(p(1))); break;
    case 0x0D: m_state.farns = p(1); report(c, QStringLiteral("farnsworth %1").arg(p(1))); break;
    case 0x0E: m_state.mode = p(1); report(c, QStringLiteral("mode %1").arg(p(1), 2, 16, QLatin1Char('0'))); break;
    case 0x10: m_state.extension = p(1); report(c, QStringLiteral("extension %1").arg(p(1))); break;
    case 0x11: m_state.keyComp = p(1); report(c, QStringLiteral("key compensation %1").arg(p(1))); break;
    case 0x12: m_state.switchpoint = p(1); report(c, QStringLiteral("switchpoint %1").arg(p(1))); break;
    case 0x15:
        answer.append(char(statusByte()));
        report(c, QStringLiteral("read status"));
        break;
    case 0x17: m_state.ditDah = p(1); report(c, QStringLiteral("dit/dah %1").arg(p(1))); break;
    case 0x18: m_state.ptt = p(1) != 0; report(c, QStringLiteral("ptt %1").arg(p(1))); break;
    default: report(c, QString()); break;
    }
}

QByteArray SimWinKeyer::advance(std::int64_t ms)
{
    // At 20 wpm a unit is 60 ms, so an A takes 480 ms of elapsed time.
    const double unitMs = 1200.0 / sendingWpm();
    while (ms > 0 && busy()) {
        if (m_sendingMs <= 0) {
            const char c = m_state.buffer.front();
            m_state.buffer.remove(0, 1);
            // The duration is truncated to whole milliseconds; a character outside the table is
            // logged as keyed but takes no time.
            m_sendingMs = std::int64_t(characterUnits(c) * unitMs);
            m_lines << QStringLiteral("keyed %1").arg(QChar(c));
        }
        // Time left over after a character goes to the next one, so one long tick can key several
        // characters.
        const std::int64_t step = std::min(ms, m_sendingMs);
        m_sendingMs -= step;
        ms -= step;
    }
    return statusChange();
}

QByteArray SimWinKeyer::turnPot(int wpm)
{
    const quint8 before = potByte();
    m_state.potWpm = wpm;
    // A pot byte is sent unasked only when it changes and host mode is open; turns within the same
    // clamped value stay silent.
    return potByte() != before && m_state.hostOpen ? QByteArray(1, char(potByte())) : QByteArray();
}

} // namespace winkeysim
