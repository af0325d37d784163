#pragma once
// What the Yaesu five-byte radios share: commands of four parameter bytes
// and an instruction byte, status blocks read by byte position, and the digit
// rules that make a requested frequency into eight digits of 10 Hz.
#include "sidecar/trx/radio.h"

#include <optional>
#include <span>

namespace tev::trx::yaesu {

// Bytes of a received block counted from 1, as the radio sent them (a 0x20
// is the BCD pair "20" or the number 32, never a blank).
struct Block {
    QByteArrayView bytes;
    quint8 operator()(int position) const { return quint8(bytes[position - 1]); }
    quint32 number(int first, int last) const   // most significant first
    {
        quint32 n = 0;
        for (int i = first; i <= last; ++i)
            n = (n << 8) | (*this)(i);
        return n;
    }
};

// The reported frequency of N, dropping k digits.
inline QString reported(quint64 n, int drop)
{
    const QString digits = QString::number(n);
    return digits.size() > drop ? pointBeforeLastFour(QStringView(digits).chopped(drop)) : QString();   // 0: none
}

// The requested text as eight digits of 10 Hz, or nothing when its length is
// not handled. vhf: the 144/145/43 rule of all groups but the FT1000.
std::optional<QString> eightDigits(QStringView requested, bool vhf, int longest = 8);

// Pairs of digit positions as bytes ("pairs 7-8, 5-6, 3-4, 1-2").
QByteArray pairs(const QString &digits, std::initializer_list<int> firstDigits);

// FT990, FT890 and FT100: 0A sets the VFO in use; for the other VFO select
// B (01 05), set, and select A again (00 05), waiting between. The first three
// bytes of the select commands repeat the frequency and carry no meaning.
Steps setWithVfoSelect(const QString &digits, int vfo);

inline QByteArray command(std::initializer_list<quint8> bytes)
{
    QByteArray c;
    for (quint8 b : bytes)
        c.append(char(b));
    return c;
}

struct ModeValue {
    const char *name;
    quint8 value;
};
// The value of a mode name in a group's table, 0 for any other name.
quint8 modeValue(QStringView mode, std::span<const ModeValue> table);
inline quint8 modeValue(QStringView mode, std::initializer_list<ModeValue> table)
{
    return modeValue(mode, std::span<const ModeValue>(table.begin(), table.size()));
}
// The name for a mode value read from the radio, or empty.
QString modeName(quint8 value, std::span<const std::pair<quint8, const char *>> table);
inline QString modeName(quint8 value, std::initializer_list<std::pair<quint8, const char *>> table)
{
    return modeName(value, std::span<const std::pair<quint8, const char *>>(table.begin(), table.size()));
}

} // namespace tev::trx::yaesu
