// The callsign evaluation as it stood before it was made fast, kept as the
// oracle the fast one must agree with on every call: its answers are what
// the host and the operators have seen.
#include "tests/callsign/reference_evaluation.h"

#include <array>
#include <cmath>
#include <optional>

namespace tev::reference {
namespace {

// Dividing by this turns degrees into radians, and multiplying turns radians back into degrees, in
// Beam_And_Distance.
constexpr double kDegree = 57.2957795130824;   // degrees per radian
// A right angle in radians. Beam_And_Distance forms each arccos as this value minus atan(k /
// sqrt(1 - k²)), so this value enters every beam and every distance.
constexpr double kRightAngle = 1.57079;

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
// The position check comes first, so an index at or past the end gives false. This lets the
// prefix-base and WPX steps probe positions 1 to 4 of short strings without checking the size.
bool digitAt(QStringView s, qsizetype i) { return i < s.size() && isDigit(s[i]); }

// An exact, case-sensitive comparison: "p" is not a designator, so DL1ABC/p keeps its second part.
bool isDesignator(QStringView part)
{
    static constexpr std::array<QStringView, 6> kDesignators{u"P", u"M", u"MM", u"AM", u"QRP", u"A"};
    for (QStringView d : kDesignators)
        if (part == d)
            return true;
    return false;
}

// Pads a one-character zone to two characters, so "5" becomes "05". An empty zone and a zone of
// two or more characters come back unchanged.
QString twoDigits(const QString &zone) { return zone.size() == 1 ? u'0' + zone : zone; }

// WAE is copied from info.DXCC, so the caller must set DXCC before calling. Any entry whose
// continent is not "EU" clears WAE.
void fillFromEntry(const CountryEntry &e, CallsignInfo &info)
{
    info.Kontinent = e.continent;
    info.LaenderName = e.country;
    info.CQZone = twoDigits(e.cqZone);
    info.ITUZone = twoDigits(e.ituZone);
    info.WAE = e.continent == u"EU" ? info.DXCC : QString();
    info.Nord = e.nord;
    info.West = e.west;
}

// Countries that the WAE lists do not split: the remapping under "-WAE".
struct Remap {
    QStringView from, to;
};
// Applied in evaluateCallsign only when the multiplier method contains "-WAE" in any case. Only
// DXCC is remapped; WAE keeps the key it took before the remap.
constexpr std::array<Remap, 6> kWaeRemaps{{{u"4U1V", u"OE"}, {u"GM/S", u"GM"}, {u"IG9", u"I"},
                                           {u"IT9", u"I"}, {u"JW/B", u"JW"}, {u"TA1", u"TA"}}};

// Compares the last two characters; a call shorter than two characters ends in nothing.
bool endsIn(QStringView c, QStringView two) { return c.size() >= 2 && c.right(2) == two; }

// Surrounding whitespace is trimmed first. Any other text that is not a number, including an empty
// string, gives nullopt, and Beam_And_Distance then leaves Beam and Distance empty.
std::optional<double> strictNumber(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

} // namespace

// A result that is not negative gets a leading space in place of a sign. For example, 2.5 gives "
// 2", -3.4 gives "-3", and -0.4 rounds to -0.0, which is not below zero and so gives " 0".
QString numberText(double value)
{
    const double rounded = std::nearbyint(value);   // the default rounding: halves to even
    const QString digits = QString::number(qint64(rounded));
    return rounded < 0 ? digits : u' ' + digits;
}

// The branches are tried in the order written, and the first condition that holds decides, even
// when its key stays the same. If the new key is not in the table, DXCC still changes but the
// other fields keep the values from the prefix match.
void Special_Prefix_Rules(const CountryTable &table, QStringView c, CallsignInfo &info)
{
    const qsizetype n = c.size();
    const QString &d = info.DXCC;
    // True when the call ends in "/" and one digit, as in KL7ABC/4.
    const bool slashDigitAtEnd = n >= 2 && c[n - 2] == u'/' && isDigit(c[n - 1]);
    QString next = d;
    if (c.startsWith(u"KG4")) {
        // A KG4 call of exactly five characters, such as KG4AB, stays KG4; a KG4 call of any other
        // length becomes K.
        next = n == 5 ? QStringLiteral("KG4") : QStringLiteral("K");
    } else if ((d == u"KH8" || d == u"KL") && slashDigitAtEnd) {
        next = QStringLiteral("K");
    } else if (d == u"UA9" && slashDigitAtEnd && c[n - 1] >= u'1' && c[n - 1] <= u'8') {
        next = QStringLiteral("UA");
    } else if (d == u"UA") {
        if (endsIn(c, u"/9") || endsIn(c, u"/0"))
            next = QStringLiteral("UA9");
    } else if (c.startsWith(u"FR")) {
        if (endsIn(c, u"/T"))
            next = QStringLiteral("FR/t");
        else if (endsIn(c, u"/G"))
            next = QStringLiteral("FR/g");
        else if (endsIn(c, u"/J") || endsIn(c, u"/E"))
            next = QStringLiteral("FR/j");
    } else if (c.startsWith(u"FO")) {
        if (endsIn(c, u"/A"))
            next = QStringLiteral("FO/a");
        else if (endsIn(c, u"/C"))
            next = QStringLiteral("FO/c");
        else if (endsIn(c, u"/M"))
            next = QStringLiteral("FO/m");
    } else if (d == u"SV" && endsIn(c, u"/A")) {
        next = QStringLiteral("SV/a");
    } else if (d == u"SV" && endsIn(c, u"/9")) {
        next = QStringLiteral("SV9");
    } else {
        // These prefixes are tested only in this last branch, so they apply only when no earlier
        // rule matched.
        static constexpr std::array<QStringView, 13> kArgentina{u"LU", u"LV", u"LW", u"AY", u"AZ", u"L2", u"L3",
                                                                u"L4", u"L5", u"L6", u"L7", u"L8", u"L9"};
        bool argentine = false;
        for (QStringView p : kArgentina)
            argentine = argentine || c.startsWith(p);
        if (!argentine)
            return;   // no rule holds: nothing changes
        // A province letter after "/" (LU7SN/G stays in Argentina, though "G"
        // alone is an English prefix); G and X also two characters further
        // in (LU1ABC/GXX).
        const bool province = n >= 2 && c[n - 2] == u'/' && c[n - 1] >= u'A' && c[n - 1] <= u'Z';
        const bool gx = n >= 4 && c[n - 4] == u'/' && (c[n - 3] == u'G' || c[n - 3] == u'X');
        if (province || gx)
            next = QStringLiteral("LU");
    }
    if (next == info.DXCC)
        return;   // the rule keeps the country: the entry's own zones stay
    info.DXCC = next;
    // A negative index leaves every field except DXCC as the prefix match set it.
    const int i = table.findCountry(info.DXCC);
    if (i >= 0)
        fillFromEntry(table.entry(i), info);
}

// The key K is written as W, and the call area is that key plus one digit. Calls starting 7K to 7N
// are JA1. A slash in the last four characters followed by a final digit takes that digit, so
// W1ABC/4 gives W4. Otherwise the first digit after the first character is used, and with no digit
// the result is the bare key.
QString Call_Area_Prefix(QStringView c, QStringView dxcc, QStringView w, int contestMode)
{
    const QString d = dxcc == u"K" ? QStringLiteral("W") : dxcc.toString();
    QString r = d;
    const qsizetype n = c.size();
    if (c.startsWith(u"7K") || c.startsWith(u"7L") || c.startsWith(u"7M") || c.startsWith(u"7N")) {
        r = QStringLiteral("JA1");
    } else if (c.right(4).contains(u'/') && n > 0 && isDigit(c[n - 1])) {
        r = d + c[n - 1];
    } else if (c.left(5).contains(QString(d + u'/'), Qt::CaseInsensitive)
               || c.right(5).contains(QString(u'/' + d), Qt::CaseInsensitive)) {
        // For example, F/DL1ABC with key F has "F/" in its first five characters and gives F0.
        r = d + u'0';
    } else {
        // The loop starts at index 1, so a leading digit is skipped: 9A1ABC with key 9A gives 9A1.
        for (qsizetype i = 1; i < n; ++i) {
            if (isDigit(c[i])) {
                r = d + c[i];
                break;
            }
        }
    }
    // The character is null when the WPX prefix is empty; in the UA case below, that appends
    // nothing and gives plain "UA".
    const QChar lastOfWpx = w.isEmpty() ? QChar() : w.back();
    // Under contest mode 119, the UA9 and UA keys take their digit from the end of the WPX prefix
    // rather than from the call, and UA9 can only become UA0, UA8 or UA9.
    if (contestMode == 119) {
        if (d == u"UA9")
            r = lastOfWpx == u'0' ? QStringLiteral("UA0") : lastOfWpx == u'8' ? QStringLiteral("UA8") : QStringLiteral("UA9");
        else if (d == u"UA")
            r = QStringLiteral("UA") + (lastOfWpx.isNull() ? QString() : QString(lastOfWpx));
    }
    // Under contest mode 144, the keys OJ0 and OH0 are returned as they are, with no digit
    // appended.
    if (contestMode == 144 && (d == u"OJ0" || d == u"OH0"))
        r = d;
    return r;
}

// Works out the great-circle bearing and distance from the station to the entry's Nord and West
// values, which are read in hundredths of a degree: 1234 means 12.34. Both results are cleared
// first, so every early return leaves them empty.
void Beam_And_Distance(const EvaluationContext &context, CallsignInfo &info)
{
    info.Beam.clear();
    info.Distance.clear();
    const auto nord = strictNumber(info.Nord), west = strictNumber(info.West);
    if (!nord || !west)
        return;
    const double a1 = context.latitude / kDegree;
    const double a2 = (*nord / 100 + 0.0000005) / kDegree;
    const double d = (context.longitude - *west / 100 + 0.0000005) / kDegree;
    // k is the cosine of the central angle, by the spherical law of cosines.
    const double k = std::sin(a1) * std::sin(a2) + std::cos(a1) * std::cos(a2) * std::cos(d);
    if (1 - k * k <= 0)
        return;   // the same place or its antipode: the division fails
    // c is arccos(k) in radians. The check above keeps k strictly between -1 and 1, so the square
    // root is never of zero or a negative number.
    const double c = kRightAngle - std::atan(k / std::sqrt(1 - k * k));
    const double divisor = std::cos(a1) * std::sin(c);
    if (divisor == 0)
        return;
    // x is the cosine of the bearing. Values at or beyond ±1 are mapped to 0 or 180 degrees
    // instead of going through the arccos.
    const double x = (std::sin(a2) - std::sin(a1) * k) / divisor;
    double h;
    if (x >= 1)
        h = 0;
    else if (x <= -1)
        h = 180 / kDegree;
    else
        h = kRightAngle - std::atan(x / std::sqrt(1 - x * x));
    h *= kDegree;
    // The arccos gives 0 to 180 degrees; when the longitude difference has a negative sine, the
    // bearing is mirrored, so 90 becomes 270.
    if (std::sin(d) < 0)
        h = 360 - h;
    if (!std::isfinite(h) || !std::isfinite(c))
        return;
    info.Beam = numberText(h) + QChar(0x00B0);
    // c is converted to degrees of arc and multiplied by kilometres or miles per degree. For
    // example, c = 0.1 rad is about 5.73 degrees, which is about 636.6 km and gives " 637 KM".
    info.Distance = context.kilometres ? numberText(c * kDegree * 111.11) + QStringLiteral(" KM")
                                       : numberText(c * kDegree * 69.047) + QStringLiteral(" MI");
}

// Resets info and splits the call at slashes. It then derives the search text S and the prefix
// base B, takes WPX from B, matches the longest prefix of S in the table, applies the special
// rules and the call area to calls longer than three characters, and finishes with beam and
// distance.
void evaluateCallsign(const CountryTable &table, const EvaluationContext &context, QStringView c, CallsignInfo &info)
{
    info = CallsignInfo();

    // The callsign's parts around "/", portable designators dropped.
    QStringView p[3];
    {
        qsizetype start = 0;
        // The call is split into at most three parts, and text after a third slash is dropped. An
        // empty call or a trailing slash gives an empty part, and once start passes the end the
        // loop stops.
        for (int part = 0; part < 3 && start <= c.size(); ++part) {
            qsizetype slash = c.indexOf(u'/', start);
            if (slash < 0)
                slash = c.size();
            p[part] = c.sliced(start, slash - start);
            start = slash + 1;
        }
    }
    // Every designator at the end: DL1ABC/P/QRP is DL1ABC.
    if (isDesignator(p[2]))
        p[2] = {};
    // The middle part is dropped only when nothing follows it, so in DL1ABC/P/X both P and X stay.
    if (p[2].isEmpty() && isDesignator(p[1]))
        p[1] = {};

    // Search text S and prefix base B.
    QStringView s = p[0];
    QString b = p[0].toString();
    // When three parts remain, S and B both stay the first part.
    if (p[2].isEmpty()) {
        if (p[0].size() < p[1].size()) {          // a prefix in front: PA/DL1ABC
            // A short front prefix without a final digit gets "0" appended, so PA/DL1ABC gives B =
            // "PA0".
            if (b.isEmpty() || !isDigit(b.back()))
                b = p[0].toString() + u'0';
        } else if (!p[1].isEmpty() && p[1].size() < p[0].size()) {   // behind: DL1ABC/F, W1ABC/4
            s = p[1];
            b = p[1].toString();
            // A single digit behind the call, as in W1ABC/4, keeps S as the call. B becomes the
            // one or two characters before the call's digit plus the new digit: W1ABC/4 gives W4,
            // DL1ABC/4 gives DL4, and 9A1ABC/4 gives 9A4.
            if (p[1].size() == 1 && isDigit(p[1][0])) {
                s = p[0];
                if (digitAt(p[0], 1))
                    b = p[0].first(1).toString() + p[1].toString();
                if (digitAt(p[0], 2))
                    b = p[0].first(2).toString() + p[1].toString();
            }
            if (b.isEmpty() || !isDigit(b.back()))
                b = p[1].toString() + u'0';
        }
    }

    // WPX: the prefix base up to its last digit among the third to fifth characters.
    qsizetype wpx = 2;
    for (qsizetype i = 2; i < 5; ++i)
        if (digitAt(b, i))
            wpx = i + 1;
    info.WPX = b.left(wpx);

    // The longest start of S that is a key; the first line among equal keys.
    int match = -1;
    // Lengths are tried from the whole of S down to one character, and the loop stops at the first
    // hit. An empty S is never searched, so DXCC stays empty.
    for (qsizetype k = s.size(); k >= 1 && match < 0; --k)
        match = table.findPrefix(s.first(k));
    if (match >= 0) {
        const CountryEntry &e = table.entry(match);
        info.DXCC = e.dxcc;
        fillFromEntry(e, info);
        if (context.multiMethod.contains(u"-WAE", Qt::CaseInsensitive)) {
            for (const Remap &r : kWaeRemaps)
                if (info.DXCC == r.from)
                    info.DXCC = r.to.toString();
        }
    }

    if (c.size() > 3) {
        reference::Special_Prefix_Rules(table, c, info);
        info.CallArray = Call_Area_Prefix(c, info.DXCC, info.WPX, context.contestMode);
    }
    // Runs for every call. Without a match, Nord and West are empty, strictNumber fails, and Beam
    // and Distance stay empty.
    reference::Beam_And_Distance(context, info);
}

} // namespace tev::reference
