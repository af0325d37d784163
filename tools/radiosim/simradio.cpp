/*
 * Simulates the CAT protocols of several transceiver families over one shared RadioState.
 * makeSimRadio picks a class by family name, and the caller passes every byte it reads to feed.
 * feed consumes each complete command from the input buffer, updates the state for settings and
 * returns the answers to reads. TextRadio splits commands at a terminator and hands each to
 * answer; Icom parses CI-V frames between FE FE and FD and also builds unsolicited transceive
 * frames for dialTurned and bandKeyPressed; Yaesu takes fixed five-byte blocks and builds status
 * records from a Family of lambdas. The helpers convert between decimal hertz, packed BCD and
 * big-endian bytes, and between mode names and each protocol's codes.
 */
#include "tools/radiosim/simradio.h"

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

namespace radiosim {
namespace {

// Zero-pads to width; with truncate set, a longer number keeps only its leftmost width characters.
// For example, 14025300 at width 11 becomes "00014025300".
QByteArray digits(qint64 value, int width) { return QByteArray::number(value).rightJustified(width, '0', true); }

// BCD of an n-digit decimal number, most significant pair first.
QByteArray bcd(qint64 value, int pairs)
{
    // Each pair of decimal digits is read as hex, so it becomes its packed BCD byte. For example,
    // bcd(1402530, 4) pads to "01402530" and gives 01 40 25 30.
    const QByteArray d = digits(value, pairs * 2);
    QByteArray out;
    for (int i = 0; i < pairs; ++i)
        out.append(char(d.mid(2 * i, 2).toUInt(nullptr, 16)));
    return out;
}

qint64 fromBcd(QByteArrayView bytes)   // most significant first
{
    // The inverse of bcd: the hex dump of BCD bytes is exactly the decimal digits. For example, 01
    // 40 25 30 gives "01402530", which is 1402530. A nibble above 9 leaves a letter in the text,
    // and toLongLong then returns 0.
    QByteArray hex = bytes.toByteArray().toHex();
    return hex.toLongLong();
}

QByteArray reversed(QByteArray b)
{
    std::reverse(b.begin(), b.end());
    return b;
}

struct ModeCode {
    int code;
    const char *name;
};
using Modes = std::vector<ModeCode>;
// The first entry with that name wins. Names not in the table read as fallback, so each protocol
// still answers with some code.
int codeOf(const QString &mode, const Modes &table, int fallback = 0)
{
    for (const ModeCode &m : table)
        if (mode == QLatin1String(m.name))
            return m.code;
    return fallback;
}
// An unknown code leaves the mode as it was, because the caller passes the current mode as keep.
QString nameOf(int code, const Modes &table, const QString &keep)
{
    for (const ModeCode &m : table)
        if (m.code == code)
            return QLatin1String(m.name);
    return keep;
}

// Text radios answer commands that end in a terminator.
class TextRadio : public SimRadio {
public:
    explicit TextRadio(char end) : m_end(end) {}
    QByteArray feed(QByteArray &input) override
    {
        QByteArray out;
        qsizetype end;
        // Consumes every complete command in the buffer and concatenates their answers. An
        // unterminated tail stays in input for the next feed.
        while ((end = input.indexOf(m_end)) >= 0) {
            const QByteArray command = input.left(end);
            input.remove(0, end + 1);
            out += answer(command);
        }
        // Bounds the leftover when no terminator comes, for example while random noise is on the
        // line; that partial command is lost.
        if (input.size() > 256)
            input.clear();
        return out;
    }

protected:
    virtual QByteArray answer(const QByteArray &command) = 0;

private:
    char m_end;
};

// Kenwood: IF answer of 38 characters; FA/FB/MD/RC/FR.
class Kenwood final : public TextRadio {
public:
    Kenwood() : TextRadio(';') {}
    QByteArray answer(const QByteArray &c) override
    {
        static const Modes kModes{{1, "LSB"}, {2, "USB"}, {3, "CW"}, {4, "FM"}, {5, "AM"}, {6, "RTTY"}};
        if (c == "IF") {
            // The fields add up to 38 characters: "IF", 11 digits of hertz, 5 spaces, "+0000",
            // "000", "00", "0", the mode digit, the VFO digit and "000000;". A mode not in the
            // table is reported as 2, USB.
            QByteArray a = "IF" + digits(state.current(), 11) + "     " + "+0000" + "000" + "00" + "0";
            a += QByteArray::number(codeOf(state.mode, kModes, 2)) + QByteArray::number(state.vfo) + "000000;";
            return a;
        }
        // The reads other programs ask for (a TS-2000's answers).
        if (c == "ID")
            return "ID019;";
        if (c == "FA" || c == "FB")
            return c + digits(state.hertz[c[1] == 'A' ? 0 : 1], 11) + ';';
        if (c == "MD")
            return "MD" + QByteArray::number(codeOf(state.mode, kModes, 2)) + ';';
        if (c == "FR" || c == "FT")
            return c + QByteArray::number(state.vfo) + ';';
        if (c == "AI")
            return "AI0;";
        if (c == "PS")
            return "PS1;";
        // A bare two-letter command is a read and has already been answered above. A set is the
        // name plus 11 digits, for example "FA00014025300", which is 13 characters.
        if ((c.startsWith("FA") || c.startsWith("FB")) && c.size() == 13)
            state.hertz[c[1] == 'A' ? 0 : 1] = c.mid(2).toLongLong();
        else if (c.startsWith("MD") && c.size() == 3)
            state.mode = nameOf(c[2] - '0', kModes, state.mode);
        else if (c == "RC")
            state.rit = 0;
        else if (c == "FR0" || c == "FR1")
            state.vfo = c[2] - '0';
        // Sets and unknown commands get no answer.
        return {};
    }
};

// FTDX9000 and FT2000: IF with the frequency in characters 6 to 13, mode in 21.
class YaesuText final : public TextRadio {
public:
    YaesuText() : TextRadio(';') {}
    QByteArray answer(const QByteArray &c) override
    {
        static const Modes kModes{{1, "LSB"}, {2, "USB"}, {3, "CW"}, {4, "FM"}, {5, "AM"},
                                                            {6, "RTTY"}, {8, "PKT"}};
        if (c == "IF") {
            // 27 characters: after the mode, VFO or memory, CTCSS, "00", shift and ";".
            QByteArray a = "IF001" + digits(state.current(), 8) + "+0000" + "00";
            return a + QByteArray::number(codeOf(state.mode, kModes, 2)) + "00000;";
        }
        // The reads other programs ask for.
        if (c == "ID")
            return "ID0101;";
        if (c == "AI")
            return "AI0;";
        if (c == "VS")
            return "VS" + QByteArray::number(state.vfo) + ';';
        if (c == "FA" || c == "FB")
            return c + digits(state.hertz[c[1] == 'A' ? 0 : 1], 8) + ';';
        // The mode code is written in upper-case hex, so PKT (8) reads "MD08;".
        if (c == "MD0")
            return "MD0" + QByteArray::number(codeOf(state.mode, kModes, 2), 16).toUpper() + ';';
        if (c == "FT")
            return "FT0;";
        if (c == "PS")
            return "PS1;";
        // A set is "FA" or "FB" plus 8 digits of hertz, 10 characters in all.
        if ((c.startsWith("FA") || c.startsWith("FB")) && c.size() == 10)
            state.hertz[c[1] == 'A' ? 0 : 1] = c.mid(2).toLongLong();
        else if (c.startsWith("MD0") && c.size() == 4)
            state.mode = nameOf(c[3] - '0', kModes, state.mode);
        else if (c == "RC" || c == "RU0000")
            state.rit = 0;
        return {};
    }
};

// Ten-Tec: "?A" answers "A", four bytes of hertz, two status bytes and CR.
class TenTec final : public TextRadio {
public:
    TenTec() : TextRadio('\r') {}
    QByteArray answer(const QByteArray &c) override
    {
        if (c == "?A") {
            // Hertz goes out as four bytes, most significant first. For example, 14025300 is
            // 0x00D60154, which gives 00 D6 01 54.
            const quint32 hz = quint32(state.current());
            QByteArray a("A");
            for (int s = 24; s >= 0; s -= 8)
                a.append(char(hz >> s));
            return a + QByteArray(2, '\0') + '\r';
        }
        // "*A" is followed by four BCD bytes holding eight decimal digits of hertz, 6 characters
        // in all.
        if ((c.startsWith("*A") || c.startsWith("*B")) && c.size() == 6)
            state.hertz[c[1] == 'A' ? 0 : 1] = fromBcd(c.mid(2)) ;
        else if (c.startsWith("*M") && c.size() == 4)
            state.mode = nameOf(c[2] - '0', {{1, "USB"}, {2, "LSB"}, {3, "CW"}, {0, "AM"}, {4, "FM"}}, state.mode);
        else if (c == "*P00")
            state.rit = 0;
        return {};
    }
};

// Orion: "?AF" and "?RMM" answer "@AF<hertz>" and "@RMM<digit>".
class Orion final : public TextRadio {
public:
    Orion() : TextRadio('\r') {}
    QByteArray answer(const QByteArray &c) override
    {
        static const Modes kModes{{0, "USB"}, {1, "LSB"}, {2, "CW"}, {4, "AM"}, {5, "FM"}, {6, "FSK"}};
        // The read echoes the command without its '?' after an '@'. For example, "?AF" answers
        // "@AF14025300" and a CR.
        if (c == "?AF" || c == "?BF")
            return '@' + c.mid(1) + digits(state.hertz[c[1] == 'A' ? 0 : 1], 8) + '\r';
        if (c == "?V")
            return "Version 2.062a\r";
        if (c == "?KV")   // main receiver, sub receiver and transmitter on VFO A
            return "@KVAAA\r";
        if (c == "?RMF")   // the main receiver's filter in hertz
            return "@RMF2400\r";
        if (c == "?RMM")
            return "@RMM" + QByteArray::number(codeOf(state.mode, kModes)) + '\r';
        bool hertzOk = false;
        // Checked before the prefixes so the same parse serves "*AF" and "*BF"; a value with
        // anything but digits, or 0, changes nothing.
        const qint64 hertz = c.mid(3).toLongLong(&hertzOk);   // the frequency in hertz, digits only
        if ((c.startsWith("*AF") || c.startsWith("*BF")) && hertzOk && hertz > 0)
            state.hertz[c[1] == 'A' ? 0 : 1] = hertz;
        else if (c.startsWith("*RMM") && c.size() == 5)
            state.mode = nameOf(c[4] - '0', kModes, state.mode);
        else if (c == "*RMR0")
            state.rit = 0;
        return {};
    }
};

// ICOM CI-V with transceive broadcasts.
class Icom final : public SimRadio {
public:
    // Address 04 uses four BCD pairs for a frequency, every other address five.
    explicit Icom(quint8 address) : m_address(address), m_fourBytes(address == 0x04) {}

    QByteArray feed(QByteArray &input) override
    {
        QByteArray out;
        for (;;) {
            // Bytes before the preamble are dropped. Without any preamble the whole buffer is
            // discarded.
            const qsizetype start = input.indexOf("\xFE\xFE");
            if (start < 0) {
                input.clear();
                return out;
            }
            const qsizetype end = input.indexOf('\xFD', start);
            // An unfinished frame is kept from its preamble onward until its FD arrives.
            if (end < 0) {
                input.remove(0, start);
                return out;
            }
            const QByteArray f = input.mid(start + 2, end - start - 2);   // to from cmd data
            input.remove(0, end + 1);
            // Only frames addressed to this radio are answered; others are consumed silently. The
            // frame body is to, from, command, then data.
            if (f.size() >= 3 && quint8(f[0]) == m_address)
                out += command(quint8(f[2]), f.mid(3));
        }
    }

    // Sent to address 00 with command 00. The frequency is BCD least significant pair first:
    // 14025300 as five pairs is 00 14 02 53 00, reversed to 00 53 02 14 00.
    QByteArray dialTurned() override { return frame(0x00, QByteArray(1, 0x00) + frequencyData()); }
    // Transceive sends each change: the frequency (00), then the mode (01).
    QByteArray bandKeyPressed() override { return dialTurned() + modeNews(); }

private:
    QByteArray frame(quint8 to, const QByteArray &body) const
    {
        return QByteArray("\xFE\xFE", 2) + char(to) + char(m_address) + body + '\xFD';
    }
    QByteArray ok() const { return frame(0xE0, QByteArray(1, char(0xFB))); }
    QByteArray frequencyData() const { return reversed(bcd(state.current(), m_fourBytes ? 4 : 5)); }
    // Command 01 with the mode code and a trailing 01 byte. An unknown mode name is sent as code
    // 0.
    QByteArray modeNews() const { return frame(0x00, QByteArray(1, 0x01) + char(codeOf(state.mode, kModes)) + char(0x01)); }

    static inline const Modes kModes{{0, "LSB"}, {1, "USB"}, {2, "AM"}, {3, "CW"}, {4, "RTTY"}, {5, "FM"}, {6, "W-FM"}};

    QByteArray command(quint8 cmd, const QByteArray &data)
    {
        switch (cmd) {
        case 0x03:
            return frame(0xE0, QByteArray(1, 0x03) + frequencyData());
        case 0x05:
            // A frequency of the wrong length falls through to NG. A good one answers OK and then
            // broadcasts the new frequency, as transceive does.
            if (data.size() == (m_fourBytes ? 4 : 5)) {
                state.hertz[state.vfo] = fromBcd(reversed(data));
                return ok() + dialTurned();
            }
            break;
        case 0x06:
            if (!data.isEmpty()) {
                state.mode = nameOf(quint8(data[0]), kModes, state.mode);
                return ok() + modeNews();
            }
            break;
        case 0x07:
            // B0 swaps the two VFOs' frequencies; 00 and 01 select VFO A or B. Any other byte gets
            // NG.
            if (data.size() == 1 && quint8(data[0]) == 0xB0) {
                std::swap(state.hertz[0], state.hertz[1]);
                return ok();
            }
            if (data.size() == 1 && quint8(data[0]) <= 0x01) {   // VFO A, VFO B
                state.vfo = quint8(data[0]);
                return ok();
            }
            break;
        // The reads and settings other programs use, as an IC-7300 answers them.
        case 0x04:   // mode and filter
            return frame(0xE0, QByteArray(1, 0x04) + char(codeOf(state.mode, kModes)) + char(0x01));
        case 0x0F:   // split: off
            return data.isEmpty() ? frame(0xE0, QByteArray("\x0F\x00", 2)) : ok();
        case 0x19:   // the radio's address as its ID
            if (data.size() == 1 && data[0] == 0x00)
                return frame(0xE0, QByteArray("\x19\x00", 2) + char(m_address));
            break;
        case 0x25: {   // frequency of the selected (00) or the other (01) VFO
            if (data.isEmpty() || quint8(data[0]) > 0x01)
                break;
            // 00 means the selected VFO and 01 the other one, so with B selected, 01 reaches
            // hertz[0].
            const int vfo = quint8(data[0]) == 0x00 ? state.vfo : 1 - state.vfo;
            if (data.size() == 1)
                return frame(0xE0, QByteArray(1, 0x25) + data[0] + reversed(bcd(state.hertz[vfo], 5)));
            if (data.size() == 6) {
                state.hertz[vfo] = fromBcd(reversed(data.mid(1)));
                return ok();
            }
            break;
        }
        case 0x26:   // mode, data mode and filter of the selected (00) or the other (01) VFO
            if (data.size() == 1 && quint8(data[0]) <= 0x01)
                return frame(0xE0, QByteArray(1, 0x26) + data[0] + char(codeOf(state.mode, kModes)) + char(0x00) + char(0x01));
            if (data.size() >= 2 && quint8(data[0]) == 0x00) {
                state.mode = nameOf(quint8(data[1]), kModes, state.mode);
                return ok();
            }
            if (data.size() >= 2)
                return ok();   // the other VFO's mode: not kept
            break;
        default:
            break;
        }
        // Commands that fall out of the switch, and malformed data, get the FA (NG) frame.
        return frame(0xE0, QByteArray(1, char(0xFA)));   // NG
    }

    quint8 m_address;
    bool m_fourBytes;
};

// The Yaesu five-byte radios: commands of four parameters and an instruction.
class Yaesu final : public SimRadio {
public:
    using Block = std::function<QByteArray(const RadioState &)>;
    // The update's answer by its selector (P1), for a radio with several.
    using Selected = std::function<QByteArray(const RadioState &, quint8 selector)>;
    struct Family {
        Block status;
        Modes setModes;
        // Also selects the instruction table in command: with this set, only 03, 01, 07, 81 and F5
        // are acted on.
        bool msbFirst;   // FT817: frequency pairs most significant first, instruction 01
        Selected selected = {};
    };
    explicit Yaesu(Family f) : m_family(std::move(f)) {}

    QByteArray feed(QByteArray &input) override
    {
        QByteArray out;
        // Whole five-byte blocks only; a shorter tail waits in input for the next feed. Unlike the
        // other feeds, nothing is ever discarded.
        while (input.size() >= 5) {
            const QByteArray c = input.left(5);
            input.remove(0, 5);
            out += command(c);
        }
        return out;
    }

private:
    QByteArray command(const QByteArray &c)
    {
        const quint8 op = quint8(c[4]);
        if (m_family.msbFirst) {   // FT817 group
            switch (op) {
            case 0x03: return m_family.status(state);
            // Four BCD pairs give tens of hertz. For example, 01 40 25 30 is 1402530, times 10 is
            // 14025300.
            case 0x01: state.hertz[state.vfo] = fromBcd(c.left(4)) * 10; break;
            case 0x07: state.mode = nameOf(quint8(c[0]), m_family.setModes, state.mode); break;
            // Toggles between VFO 0 and 1.
            case 0x81: state.vfo ^= 1; break;
            case 0xF5: state.rit = 0; break;
            default: break;
            }
            return {};
        }
        switch (op) {
        // Byte 4 is the selector that the Selected type calls P1. Without a selected function,
        // every update returns the fixed status block.
        case 0x10: return m_family.selected ? m_family.selected(state, quint8(c[3])) : m_family.status(state);
        case 0xFA:   // the status flags: VFO B in use, VFO (not memory) mode, and two ID bytes
            return m_family.selected ? QByteArray(1, char(state.vfo ? 0x02 : 0x00)) + char(0x20) + QByteArray(3, '\0')
                                     : QByteArray();
        // Here the four frequency bytes come least significant pair first, hence reversed before
        // fromBcd; the result is in tens of hertz like the FT817 group.
        case 0x0A: state.hertz[state.vfo] = fromBcd(reversed(c.left(4))) * 10; break;
        // Sets the VFO that is not selected.
        case 0x8A: state.hertz[1 - state.vfo] = fromBcd(reversed(c.left(4))) * 10; break;
        case 0x05: state.vfo = quint8(c[3]) == 0x01 ? 1 : 0; break;
        case 0x0C: state.mode = nameOf(quint8(c[3]), m_family.setModes, state.mode); break;
        case 0x09: state.rit = 0; break;
        default: break;
        }
        return {};
    }
    Family m_family;
};

QByteArray be(quint32 v, int bytes)
{
    QByteArray out;
    // Big-endian, keeping only the low bytes. For example, be(1402530, 3) is 15 66 A2.
    for (int i = bytes - 1; i >= 0; --i)
        out.append(char(v >> (8 * i)));
    return out;
}

// Status blocks at the byte positions the readers use (counted from 1).
QByteArray block(int size, std::initializer_list<std::pair<int, QByteArray>> parts)
{
    // Positions not covered by parts stay zero. Each part overwrites its bytes starting at the
    // 1-based position.
    QByteArray b(size, '\0');
    for (const auto &[position, bytes] : parts)
        b.replace(position - 1, bytes.size(), bytes);
    return b;
}

const Modes kReadModes7{{0, "LSB"}, {1, "USB"}, {2, "CW"}, {3, "AM"}, {4, "FM"}, {5, "RTTY"}, {6, "PKT"}};

} // namespace

const char *simFamilies()
{
    return "kenwood ftdx9000 ft2000 tentec orion icom ft1000 ft1000mp ft990 ft920 ft890 ft817 ft100";
}

std::unique_ptr<SimRadio> makeSimRadio(const QString &family, quint8 icomAddress)
{
    // tens gives the frequency in tens of hertz, the unit most of the status blocks use; readMode
    // turns an unknown mode name into code 0.
    auto tens = [](const RadioState &s) { return quint32(s.current() / 10); };
    auto readMode = [](const RadioState &s, const Modes &table) { return char(codeOf(s.mode, table)); };
    if (family == u"kenwood")
        return std::make_unique<Kenwood>();
    if (family == u"ftdx9000" || family == u"ft2000")
        return std::make_unique<YaesuText>();
    if (family == u"tentec")
        return std::make_unique<TenTec>();
    if (family == u"orion")
        return std::make_unique<Orion>();
    if (family == u"icom")
        return std::make_unique<Icom>(icomAddress);
    // Shared by the FT1000 and FT1000MP entries: their set-mode codes differ from kReadModes7, so
    // a mode set with one code reads back with another.
    const Modes kSet1000{{0, "LSB"}, {1, "USB"}, {3, "CW"}, {4, "AM"}, {6, "FM"}, {8, "RTTY"}, {10, "PKT"}};
    if (family == u"ft1000")
        return std::make_unique<Yaesu>(Yaesu::Family{[=](const RadioState &s) {
            return block(16, {{2, be(tens(s), 3)}, {8, QByteArray(1, readMode(s, kReadModes7))}}); }, kSet1000, false});
    if (family == u"ft1000mp")
        return std::make_unique<Yaesu>(Yaesu::Family{[=](const RadioState &s) {
            // The same tens value shifted left four bits into four bytes. For example, 1402530
            // becomes 0x01566A20.
            return block(16, {{2, be(tens(s) << 4, 4)}, {8, QByteArray(1, readMode(s, kReadModes7))}}); }, kSet1000, false});
    if (family == u"ft990") {
        // A record of 16 bytes: band-pass, frequency (3 bytes of 10 Hz),
        // status, offset (2), mode, filter, ... The update's P1 selects:
        // 0 all data (3 flag bytes, the channel, the current front and rear
        // records, VFO A and B, 90 memories: 1508 bytes), 1 the channel,
        // 2 the current records (32), 3 VFO A and B (32), 4 a memory (16).
        auto record = [](qint64 hertz, char mode) {
            return block(16, {{2, be(quint32(hertz / 10), 3)}, {8, QByteArray(1, mode)}});
        };
        auto update = [=](const RadioState &s, quint8 selector) {
            const char mode = readMode(s, kReadModes7);
            // The current front and rear records are both the current frequency, and each record
            // carries the same mode.
            const QByteArray current = record(s.current(), mode) + record(s.current(), mode);
            const QByteArray vfos = record(s.hertz[0], mode) + record(s.hertz[1], mode);
            switch (selector) {
            case 0x01: return QByteArray(1, '\0');
            case 0x02: return current;
            case 0x03: return vfos;
            case 0x04: return QByteArray(16, '\0');
            // Selector 0 and any unknown selector: 4 zero bytes of flags and channel, 32 current,
            // 32 VFO and 90 empty 16-byte memories, 1508 bytes in all.
            default: return QByteArray(4, '\0') + current + vfos + QByteArray(90 * 16, '\0');
            }
        };
        // Set-mode codes come in pairs that map to one name, so either code of a pair selects that
        // mode.
        return std::make_unique<Yaesu>(Yaesu::Family{[=](const RadioState &s) { return update(s, 0); },
            {{0, "LSB"}, {1, "USB"}, {2, "CW"}, {3, "CW"}, {4, "AM"}, {5, "AM"}, {6, "FM"}, {8, "RTTY"}, {9, "RTTY"},
             {10, "PKT"}, {11, "PKT"}}, false, update});
    }
    if (family == u"ft920")
        return std::make_unique<Yaesu>(Yaesu::Family{[=](const RadioState &s) {
            // Hertz in four bytes, not tens. LSB and USB both read back as mode 0.
            return block(14, {{2, be(quint32(s.current()), 4)},
                              {8, QByteArray(1, readMode(s, {{0, "LSB"}, {0, "USB"}, {1, "CW"}, {2, "AM"}, {3, "FM"}, {4, "RTTY"}}))}}); },
            {{0, "LSB"}, {1, "USB"}, {2, "CW"}, {4, "AM"}, {6, "FM"}, {9, "RTTY"}, {10, "PKT"}}, false});
    if (family == u"ft890")
        return std::make_unique<Yaesu>(Yaesu::Family{[=](const RadioState &s) {
            // A 19-byte block with the frequency starting at byte 3 rather than byte 2.
            return block(19, {{3, be(tens(s), 3)}, {8, QByteArray(1, readMode(s, {{0, "LSB"}, {1, "USB"}, {2, "CW"}, {3, "AM"}, {4, "FM"}}))}}); },
            {{0, "LSB"}, {1, "USB"}, {3, "CW"}, {4, "AM"}, {6, "FM"}}, false});
    if (family == u"ft817")
        return std::make_unique<Yaesu>(Yaesu::Family{[=](const RadioState &s) {
            // The status is the frequency as four BCD pairs of tens of hertz, most significant
            // first, followed by the mode byte: 5 bytes in all.
            return bcd(s.current() / 10, 4) + readMode(s, {{0, "LSB"}, {1, "USB"}, {2, "CW"}, {4, "AM"}, {8, "FM"}, {10, "RTTY"}, {12, "PKT"}}); },
            {{0, "LSB"}, {1, "USB"}, {2, "CW"}, {4, "AM"}, {8, "FM"}, {10, "RTTY"}, {12, "PKT"}}, true});
    if (family == u"ft100")
        return std::make_unique<Yaesu>(Yaesu::Family{[=](const RadioState &s) {
            // The frequency is sent as hertz times 4/5, for example 14025300 becomes 11220240. The
            // mode sits at byte 6.
            return block(16, {{2, be(quint32(s.current() * 4 / 5), 4)},
                              {6, QByteArray(1, readMode(s, {{0, "LSB"}, {1, "USB"}, {2, "CW"}, {4, "AM"}, {5, "RTTY"}, {6, "FM"}}))}}); },
            {{0, "LSB"}, {1, "USB"}, {2, "CW"}, {4, "AM"}, {6, "FM"}, {5, "RTTY"}}, false});
    // main treats null as an unknown family and lists simFamilies.
    return nullptr;
}

} // namespace radiosim
