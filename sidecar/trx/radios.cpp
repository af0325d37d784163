/*
 * Turns reported MHz text into hertz, maps a setup-list radio type to its protocol family and
 * group name through one table, and provides the digit, BCD and hex helpers the families share.
 * makeRadio and radioGroup both look the type up through groupOf, so a type missing from the table
 * gets a null protocol and an empty group. Requests are reduced to bare digits by digitsOf and
 * then padded or packed by each family. Answers become MHz text through pointBeforeLastFour or
 * ifAnswerFrequency, and a Reading built from that text converts it with reportedHertz.
 */
#include "sidecar/trx/radio.h"

#include <functional>

namespace tev {

// The whole and fractional parts are parsed separately so the result is exact integer hertz:
// "14.0253" gives 14 × 1 000 000 + 2×10 000 + 5×1 000 + 3×100 = 14 025 300. Any non-digit,
// including a second point, gives nothing.
std::optional<Hertz> reportedHertz(QStringView mhz)
{
    const qsizetype point = mhz.indexOf(u'.');
    // Without a point all of the text is the whole part. "." alone leaves both parts empty and
    // gives nothing, while ".5" gives 500 000 Hz.
    const QStringView whole = point < 0 ? mhz : mhz.left(point), fraction = point < 0 ? QStringView() : mhz.sliced(point + 1);
    if (whole.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    // Beyond a million megahertz it is no frequency (and the hertz would overflow).
    constexpr Hertz kMostMhz = 1'000'000;
    Hertz hz = 0;
    for (QChar c : whole) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        hz = hz * 10 + (c.unicode() - u'0');
        // The limit is checked after each digit, so the later multiplication by a million stays
        // within qint64 (at most 10^12).
        if (hz > kMostMhz)
            return std::nullopt;
    }
    hz *= 1000000;
    Hertz step = 100000;
    for (QChar c : fraction) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        hz += (c.unicode() - u'0') * step;
        // After six fraction digits the step has fallen to 0, so any further digits are still
        // checked but add nothing.
        step /= 10;
    }
    return hz;
}

} // namespace tev

namespace tev::trx {

void Reading::setFrequency(QStringView mhz)
{
    // Empty text leaves frequency and unreadable as they were, so an answer without a frequency
    // field is not counted as unreadable.
    if (mhz.isEmpty())
        return;
    frequency = reportedHertz(mhz);
    unreadable = !frequency;
}


// Types listed here but absent from groups() (NONE, JST, FT767 and the "on PTC-II" entries) get no
// protocol from makeRadio.
const std::vector<const char *> kRadioTypes{
    "NONE",   "KENWOOD", "KENWOOD on PTC-II", "ICOM",   "ICOM on PTC-II", "JST",   "FTDX9000", "FT2000",
    "FT1000MP", "FT1000D", "FT1000",           "FT990",  "FT920",          "FT900", "FT897",    "FT890",
    "FT847",  "FT857",   "FT840",             "FT817",  "FT767",          "FT100", "FT890 on PTC-II",
    "FT920 on PTC-II", "FT990 on PTC-II", "FT1000 on PTC-II", "FT1000MP on PTC-II", "FT100 on PTC-II",
    "FT817 on PTC-II", "FT847 on PTC-II", "FT857 on PTC-II", "FT897 on PTC-II", "TEN-TEC", "TEN-TEC-ORION"};

namespace {

struct Group {
    const char *type;
    const char *group;
    std::function<std::unique_ptr<RadioProtocol>(QStringView type, QStringView address)> make;
};

// The table is built once, on the first call. Several types share a group and a protocol: FT1000D
// uses FT1000's, and FT900 and FT840 use FT890's. Only the FT817 group passes the type on, and
// only ICOM gets the address.
const std::vector<Group> &groups()
{
    static const std::vector<Group> kGroups{
        {"ICOM", "ICOM", [](QStringView, QStringView a) { return makeIcom(a); }},
        {"KENWOOD", "Kenwood", [](QStringView, QStringView) { return makeKenwood(); }},
        {"TEN-TEC", "Ten-Tec", [](QStringView, QStringView) { return makeTenTec(); }},
        {"TEN-TEC-ORION", "Orion", [](QStringView, QStringView) { return makeOrion(); }},
        {"FTDX9000", "FTDX9000", [](QStringView, QStringView) { return makeFtdx9000(); }},
        {"FT2000", "FT2000", [](QStringView, QStringView) { return makeFt2000(); }},
        {"FT1000", "FT1000", [](QStringView, QStringView) { return makeYaesuFiveByte(u"FT1000"); }},
        {"FT1000D", "FT1000", [](QStringView, QStringView) { return makeYaesuFiveByte(u"FT1000"); }},
        {"FT1000MP", "FT1000", [](QStringView, QStringView) { return makeYaesuFiveByte(u"FT1000MP"); }},
        {"FT990", "FT990", [](QStringView, QStringView) { return makeYaesuFiveByte(u"FT990"); }},
        {"FT920", "FT920", [](QStringView, QStringView) { return makeYaesuFiveByte(u"FT920"); }},
        {"FT890", "FT890", [](QStringView, QStringView) { return makeYaesuFiveByte(u"FT890"); }},
        {"FT900", "FT890", [](QStringView, QStringView) { return makeYaesuFiveByte(u"FT890"); }},
        {"FT840", "FT890", [](QStringView, QStringView) { return makeYaesuFiveByte(u"FT890"); }},
        {"FT897", "FT817", [](QStringView t, QStringView) { return makeFt817(t); }},
        {"FT847", "FT817", [](QStringView t, QStringView) { return makeFt817(t); }},
        {"FT857", "FT817", [](QStringView t, QStringView) { return makeFt817(t); }},
        {"FT817", "FT817", [](QStringView t, QStringView) { return makeFt817(t); }},
        {"FT100", "FT100", [](QStringView, QStringView) { return makeYaesuFiveByte(u"FT100"); }},
    };
    return kGroups;
}

// The match is exact and case-sensitive, so "kenwood" gives null.
const Group *groupOf(QStringView type)
{
    for (const Group &g : groups())
        if (type == QLatin1String(g.type))
            return &g;
    return nullptr;
}

} // namespace

std::unique_ptr<RadioProtocol> makeRadio(QStringView type, QStringView icomAddress)
{
    const Group *g = groupOf(type);
    return g ? g->make(type, icomAddress) : nullptr;
}

QString radioGroup(QStringView type)
{
    const Group *g = groupOf(type);
    return g ? QLatin1String(g->group) : QString();
}

constexpr qsizetype kLongestRequest = 12;   // digits: hertz of a microwave band, with room

// "14.0253" gives "140253" and "07025.30" gives "0702530". Empty input gives empty output, which
// callers treat as no frequency.
QString digitsOf(QStringView requested)
{
    QString d = requested.toString();
    d.remove(u'.');
    // A request is digits and points: anything else (a ";" from a spot line,
    // a corrupt key) would go to the radio as a command of its own.
    for (QChar c : d)
        if (c < u'0' || c > u'9')
            return {};
    // No radio's field is longer: a longer request (a corrupt key) is no frequency either.
    if (d.size() > kLongestRequest)
        return {};
    return d;
}

// The first row whose count matches wins. For example, "140253" with the row {6, 1, 1} becomes
// "01402530".
QString padDigits(const QString &digits, std::initializer_list<DigitPadding> rows)
{
    for (const DigitPadding &row : rows)
        if (digits.size() == row.digits)
            return QString(row.before, u'0') + digits + QString(row.after, u'0');
    return digits;
}

QString pointBeforeLastFour(QStringView digits)
{
    // Four digits or fewer would leave no whole part, so they give empty text.
    if (digits.size() <= 4)
        return {};
    return digits.chopped(4).toString() + u'.' + digits.right(4).toString();
}

// Each pair is read as hexadecimal, so the digits "14" become the byte 0x14, which is 14 in BCD.
// With an odd count, the last single digit "5" becomes 0x05.
QByteArray packedBcd(QStringView digits)
{
    QByteArray out;
    for (qsizetype i = 0; i < digits.size(); i += 2) {
        bool ok = false;
        const uint b = digits.mid(i, 2).toUInt(&ok, 16);
        if (!ok)
            return {};
        out.append(char(b));
    }
    return out;
}

// Positions are counted from 1 through c(i) = t[i-1], so the caller must pass at least eleven
// bytes. Characters 6 to 11 "140253" give "14.0253", and "070253" gives "7.0253".
QString ifAnswerFrequency(QByteArrayView t)
{
    auto c = [&](int i) { return QChar(t[i - 1]); };
    return (c(6) == u'0' ? QString(c(7)) : QString(c(6)) + c(7)) + u'.' + c(8) + c(9) + c(10) + c(11);
}

QString byteHex(quint8 b)
{
    // 10 gives "0A".
    return QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
}

bool filterCapable(QStringView type)
{
    // The test is a case-insensitive substring search over the list, so "ft1000mp" matches, and so
    // does any fragment of the list such as "FT100".
    return !type.isEmpty() && QStringView(u"FT1000,FT1000D,FT1000MP,FT920,").contains(type, Qt::CaseInsensitive);
}

QByteArray filterCommand(int choice)
{
    // The choice must be 0..4. Choice 0 ("Filter 1") gives 00 00 00 04 8C.
    return QByteArray(3, '\0') + char(kFilterCodes[std::size_t(choice)]) + char(0x8C);
}

} // namespace tev::trx
