/*
 * Turns a requested frequency into eight digits, packs digit pairs into command bytes, and maps
 * mode names to values and back.
 */
#include "sidecar/trx/yaesu.h"

namespace tev::trx::yaesu {

std::optional<QString> eightDigits(QStringView requested, bool vhf, int longest)
{
    QString d = digitsOf(requested);
    // A VHF request starting 144, 145 or 43 gains one zero, or two if it is six digits long:
    // "144300" becomes "14430000".
    if (vhf && (d.startsWith(u"144") || d.startsWith(u"145") || d.startsWith(u"43"))) {
        const bool six = d.size() == 6;
        d += u'0';
        if (six)
            d += u'0';
    }
    d = padDigits(d, {{7, 1, 0}, {6, 1, 1}, {5, 1, 2}, {4, 2, 2}, {3, 3, 2}});
    // Any length outside 4..longest after padding, or any non-digit, gives nothing.
    if (d.size() < 4 || d.size() > longest)
        return std::nullopt;
    for (QChar c : d)
        if (!c.isDigit())
            return std::nullopt;
    return d;
}

QByteArray pairs(const QString &digits, std::initializer_list<int> firstDigits)
{
    QByteArray out;
    for (int first : firstDigits)
        out.append(char(digits.mid(first - 1, 2).toUInt(nullptr, 16)));
    return out;
}

Steps setWithVfoSelect(const QString &d, int vfo)
{
    const QByteArray set = pairs(d, {7, 5, 3, 1}) + char(0x0A);
    if (vfo == 1)
        return {{set}};
    return {{pairs(d, {7, 5, 3}) + command({0x01, 0x05}), true}, {set, true}, {pairs(d, {7, 5, 3}) + command({0x00, 0x05})}};
}

quint8 modeValue(QStringView mode, std::span<const ModeValue> table)
{
    for (const ModeValue &m : table)
        if (mode == QLatin1String(m.name))
            return m.value;
    return 0;
}

QString modeName(quint8 value, std::span<const std::pair<quint8, const char *>> table)
{
    for (const auto &[v, name] : table)
        if (v == value)
            return QLatin1String(name);
    return {};
}

} // namespace tev::trx::yaesu
