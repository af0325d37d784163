#include "sidecar/callsign/evaluation.h"

#include <QVarLengthArray>

#include <array>
#include <cmath>
#include <optional>
#include <algorithm>
#include <string>
#include <tuple>

namespace tev {
namespace {

constexpr double kDegree = 57.2957795130824;   // degrees per radian
constexpr double kRightAngle = 1.57079;

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool digitAt(QStringView s, qsizetype i) { return i < s.size() && isDigit(s[i]); }

// Comparisons with a literal, inline: the evaluation makes dozens of them.
template <std::size_t N> bool is(QStringView a, const char16_t (&b)[N])
{
    return a.size() == qsizetype(N - 1) && std::char_traits<char16_t>::compare(a.utf16(), b, N - 1) == 0;
}
template <std::size_t N> bool startsWith(QStringView a, const char16_t (&b)[N])
{
    return a.size() >= qsizetype(N - 1) && std::char_traits<char16_t>::compare(a.utf16(), b, N - 1) == 0;
}
template <std::size_t N> bool endsWith(QStringView a, const char16_t (&b)[N])
{
    return a.size() >= qsizetype(N - 1)
        && std::char_traits<char16_t>::compare(a.utf16() + a.size() - qsizetype(N - 1), b, N - 1) == 0;
}

bool isDesignator(QStringView part)
{
    return is(part, u"P") || is(part, u"M") || is(part, u"MM") || is(part, u"AM") || is(part, u"QRP") || is(part, u"A");
}

// Texts the evaluation builds (WPX prefixes, call areas), kept once each so
// that an answer given before costs no allocation. Noise on a line makes new
// ones without end: past a bound, new ones are made afresh each time.
QString builtText(QStringView text)
{
    thread_local TextPool pool(TextPool::Lifetime::Process);
    if (pool.size() < (1 << 16))
        return pool.text(pool.add(text));
    const int id = pool.find(text);
    return id >= 0 ? pool.text(id) : text.toString();
}

// Fills the fields of entry i but DXCC and WPX; gives its entity.
int fillFromEntry(const CountryTable &table, int i, CallsignInfo &info)
{
    const int entity = table.entityOf(i);
    const CountryTable::Entity &e = table.entity(entity);
    info.Kontinent = table.text(e.continent);
    info.LaenderName = table.text(e.country);
    info.CQZone = table.text(e.cqZone2);
    info.ITUZone = table.text(e.ituZone2);
    info.WAE = e.europe ? info.DXCC : QString();
    info.Nord = table.text(e.nord);
    info.West = table.text(e.west);
    return entity;
}

// Countries that the WAE lists do not split: the remapping under "-WAE".
const QString *waeRemap(QStringView dxcc)
{
    static const std::array<std::pair<QStringView, QString>, 6> kRemaps{{{u"4U1V", QStringLiteral("OE")},
                                                                       {u"GM/S", QStringLiteral("GM")},
                                                                       {u"IG9", QStringLiteral("I")},
                                                                       {u"IT9", QStringLiteral("I")},
                                                                       {u"JW/B", QStringLiteral("JW")},
                                                                       {u"TA1", QStringLiteral("TA")}}};
    for (const auto &[from, to] : kRemaps)
        if (dxcc == from)
            return &to;
    return nullptr;
}

std::optional<double> strictNumber(QStringView text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

// The special rules; gives the entity filled from, or -1 when none was.
int specialPrefixRules(const CountryTable &table, QStringView c, CallsignInfo &info)
{
    const qsizetype n = c.size();
    const QStringView d = info.DXCC;
    const bool slashDigitAtEnd = n >= 2 && c[n - 2] == u'/' && isDigit(c[n - 1]);
    QString next = info.DXCC;
    if (startsWith(c, u"KG4")) {
        next = n == 5 ? QStringLiteral("KG4") : QStringLiteral("K");
    } else if ((is(d, u"KH8") || is(d, u"KL")) && slashDigitAtEnd) {
        next = QStringLiteral("K");
    } else if (is(d, u"UA9") && slashDigitAtEnd && c[n - 1] >= u'1' && c[n - 1] <= u'8') {
        next = QStringLiteral("UA");
    } else if (is(d, u"UA")) {
        if (endsWith(c, u"/9") || endsWith(c, u"/0"))
            next = QStringLiteral("UA9");
    } else if (startsWith(c, u"FR")) {
        if (endsWith(c, u"/T"))
            next = QStringLiteral("FR/t");
        else if (endsWith(c, u"/G"))
            next = QStringLiteral("FR/g");
        else if (endsWith(c, u"/J") || endsWith(c, u"/E"))
            next = QStringLiteral("FR/j");
    } else if (startsWith(c, u"FO")) {
        if (endsWith(c, u"/A"))
            next = QStringLiteral("FO/a");
        else if (endsWith(c, u"/C"))
            next = QStringLiteral("FO/c");
        else if (endsWith(c, u"/M"))
            next = QStringLiteral("FO/m");
    } else if (is(d, u"SV") && endsWith(c, u"/A")) {
        next = QStringLiteral("SV/a");
    } else if (is(d, u"SV") && endsWith(c, u"/9")) {
        next = QStringLiteral("SV9");
    } else {
        const bool argentine = startsWith(c, u"LU") || startsWith(c, u"LV") || startsWith(c, u"LW")
            || startsWith(c, u"AY") || startsWith(c, u"AZ")
            || (n >= 2 && c[0] == u'L' && c[1] >= u'2' && c[1] <= u'9');
        if (!argentine)
            return -1;   // no rule holds: nothing changes
        // A province letter after "/" (LU7SN/G stays in Argentina, though "G"
        // alone is an English prefix); G and X also two characters further
        // in (LU1ABC/GXX).
        const bool province = n >= 2 && c[n - 2] == u'/' && c[n - 1] >= u'A' && c[n - 1] <= u'Z';
        const bool gx = n >= 4 && c[n - 4] == u'/' && (c[n - 3] == u'G' || c[n - 3] == u'X');
        if (province || gx)
            next = QStringLiteral("LU");
    }
    if (next == info.DXCC)
        return -1;   // the rule keeps the country: the entry's own zones stay
    info.DXCC = std::move(next);
    const int i = table.findCountry(info.DXCC);
    return i >= 0 ? fillFromEntry(table, i, info) : -1;
}

// Whether text holds a followed by mark (markAfter) or mark followed by a,
// a without regard to case; what contains(a + "/") asks, without building it.
bool containsWithMark(QStringView text, QStringView a, QChar mark, bool markAfter)
{
    const qsizetype need = a.size() + 1;
    for (qsizetype i = 0; i + need <= text.size(); ++i) {
        const QStringView piece = text.sliced(i, need);
        if (markAfter ? piece.back() == mark && piece.first(a.size()).compare(a, Qt::CaseInsensitive) == 0
                      : piece.front() == mark && piece.sliced(1).compare(a, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The call area as a text and at most one character after it.
struct Area {
    QStringView text;
    QChar after;
};

Area callArea(QStringView c, QStringView dxcc, QStringView w, int contestMode)
{
    const QStringView d = is(dxcc, u"K") ? QStringView(u"W") : dxcc;
    Area r{d, {}};
    const qsizetype n = c.size();
    if (startsWith(c, u"7K") || startsWith(c, u"7L") || startsWith(c, u"7M") || startsWith(c, u"7N")) {
        r = {u"JA1", {}};
    } else if (c.right(4).contains(u'/') && n > 0 && isDigit(c[n - 1])) {
        r.after = c[n - 1];
    } else if (containsWithMark(c.left(5), d, u'/', true) || containsWithMark(c.right(5), d, u'/', false)) {
        r.after = u'0';
    } else {
        for (qsizetype i = 1; i < n; ++i) {
            if (isDigit(c[i])) {
                r.after = c[i];
                break;
            }
        }
    }
    const QChar lastOfWpx = w.isEmpty() ? QChar() : w.back();
    if (contestMode == 119) {
        if (is(d, u"UA9"))
            r = {lastOfWpx == u'0' ? u"UA0" : lastOfWpx == u'8' ? u"UA8" : u"UA9", {}};
        else if (is(d, u"UA"))
            r = {u"UA", lastOfWpx};
    }
    if (contestMode == 144 && (is(d, u"OJ0") || is(d, u"OH0")))
        r = {d, {}};
    return r;
}

// A text made of up to two pieces, read without joining them.
struct Pieces {
    QStringView head, tail;
    qsizetype size() const { return head.size() + tail.size(); }
    QChar at(qsizetype i) const { return i < head.size() ? head[i] : tail[i - head.size()]; }
    bool endsInDigit() const { return size() > 0 && isDigit(at(size() - 1)); }
};

std::pair<QString, QString> beamAndDistance(const EvaluationContext &context, QStringView nordText, QStringView westText)
{
    const auto nord = strictNumber(nordText), west = strictNumber(westText);
    if (!nord || !west)
        return {};
    const double a1 = context.latitude / kDegree;
    const double a2 = (*nord / 100 + 0.0000005) / kDegree;
    const double d = (context.longitude - *west / 100 + 0.0000005) / kDegree;
    const double k = std::sin(a1) * std::sin(a2) + std::cos(a1) * std::cos(a2) * std::cos(d);
    if (1 - k * k <= 0)
        return {};   // the same place or its antipode: the division fails
    const double c = kRightAngle - std::atan(k / std::sqrt(1 - k * k));
    const double divisor = std::cos(a1) * std::sin(c);
    if (divisor == 0)
        return {};
    const double x = (std::sin(a2) - std::sin(a1) * k) / divisor;
    double h;
    if (x >= 1)
        h = 0;
    else if (x <= -1)
        h = 180 / kDegree;
    else
        h = kRightAngle - std::atan(x / std::sqrt(1 - x * x));
    h *= kDegree;
    if (std::sin(d) < 0)
        h = 360 - h;
    if (!std::isfinite(h) || !std::isfinite(c))
        return {};
    return {numberText(h) + QChar(0x00B0), context.kilometres ? numberText(c * kDegree * 111.11) + QStringLiteral(" KM")
                                                              : numberText(c * kDegree * 69.047) + QStringLiteral(" MI")};
}

// Beam and distance of an entity, worked out once for a table and an own
// position and unit: the table holds a few thousand, every spot asks for one.
void entityBeamAndDistance(const CountryTable &table, int entity, const EvaluationContext &context, CallsignInfo &info)
{
    struct Memo {
        std::uint64_t serial = 0;
        int latitude = 0, longitude = 0;
        bool kilometres = true;
        std::vector<std::optional<std::pair<QString, QString>>> answers;
    };
    thread_local Memo memo;
    if (memo.serial != table.serial() || memo.latitude != context.latitude || memo.longitude != context.longitude
        || memo.kilometres != context.kilometres || memo.answers.size() != std::size_t(table.entityCount())) {
        memo.serial = table.serial();
        memo.latitude = context.latitude;
        memo.longitude = context.longitude;
        memo.kilometres = context.kilometres;
        memo.answers.assign(std::size_t(table.entityCount()), std::nullopt);
    }
    auto &answer = memo.answers[std::size_t(entity)];
    if (!answer)
        answer = beamAndDistance(context, info.Nord, info.West);
    info.Beam = answer->first;
    info.Distance = answer->second;
}

} // namespace

QString numberText(double value)
{
    const double rounded = std::nearbyint(value);   // the default rounding: halves to even
    const QString digits = QString::number(qint64(rounded));
    return rounded < 0 ? digits : u' ' + digits;
}

void Special_Prefix_Rules(const CountryTable &table, QStringView c, CallsignInfo &info)
{
    specialPrefixRules(table, c, info);
}

QString Call_Area_Prefix(QStringView c, QStringView dxcc, QStringView w, int contestMode)
{
    const Area a = callArea(c, dxcc, w, contestMode);
    return a.after.isNull() ? a.text.toString() : a.text.toString() + a.after;
}

void Beam_And_Distance(const EvaluationContext &context, CallsignInfo &info)
{
    std::tie(info.Beam, info.Distance) = beamAndDistance(context, info.Nord, info.West);
}

namespace {

// The search text S and the prefix base B of a callsign: its parts around
// "/", portable designators dropped, a prefix in front (PA/DL1ABC) or behind
// (DL1ABC/F, W1ABC/4).
struct SearchAndBase {
    QStringView s;
    Pieces b;
};

SearchAndBase searchTextAndBase(QStringView c)
{
    // The callsign's parts around "/", portable designators dropped.
    QStringView p[3];
    {
        qsizetype start = 0;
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
    if (p[2].isEmpty() && isDesignator(p[1]))
        p[1] = {};

    static constexpr char16_t kZero[] = u"0";
    QStringView s = p[0];
    Pieces b{p[0], {}};
    if (p[2].isEmpty()) {
        if (p[0].size() < p[1].size()) {          // a prefix in front: PA/DL1ABC
            if (!b.endsInDigit())
                b = {p[0], kZero};
        } else if (!p[1].isEmpty() && p[1].size() < p[0].size()) {   // behind: DL1ABC/F, W1ABC/4
            s = p[1];
            b = {p[1], {}};
            if (p[1].size() == 1 && isDigit(p[1][0])) {
                s = p[0];
                if (digitAt(p[0], 1))
                    b = {p[0].first(1), p[1]};
                if (digitAt(p[0], 2))
                    b = {p[0].first(2), p[1]};
            }
            if (!b.endsInDigit())
                b = {p[1], kZero};
        }
    }
    return {s, b};
}

} // namespace

CallsignInfo evaluateCallsign(const CountryTable &table, const EvaluationContext &context, QStringView c)
{
    CallsignInfo info;

    const auto [s, b] = searchTextAndBase(c);

    // WPX: the prefix base up to its last digit among the third to fifth characters.
    qsizetype wpx = 2;
    for (qsizetype i = 2; i < 5; ++i)
        if (i < b.size() && isDigit(b.at(i)))
            wpx = i + 1;
    {
        char16_t text[5];
        const qsizetype n = std::min(wpx, b.size());
        for (qsizetype i = 0; i < n; ++i)
            text[i] = b.at(i).unicode();
        info.WPX = builtText(QStringView(text, n));
    }

    // The longest start of S that is a key; the first line among equal keys.
    int entity = -1;
    const int match = table.findLongestPrefix(s);
    if (match >= 0) {
        info.DXCC = table.text(table.entity(table.entityOf(match)).dxcc);
        entity = fillFromEntry(table, match, info);
        if (context.multiMethod.contains(u"-WAE", Qt::CaseInsensitive))
            if (const QString *to = waeRemap(info.DXCC))
                info.DXCC = *to;
    }

    if (c.size() > 3) {
        if (const int ruled = specialPrefixRules(table, c, info); ruled >= 0)
            entity = ruled;
        const Area a = callArea(c, info.DXCC, info.WPX, context.contestMode);
        if (a.after.isNull()) {
            info.CallArray = builtText(a.text);
        } else {
            QVarLengthArray<char16_t, 16> text;
            text.append(a.text.utf16(), a.text.size());
            text.append(a.after.unicode());
            info.CallArray = builtText(QStringView(text.data(), text.size()));
        }
    }
    if (entity >= 0)
        entityBeamAndDistance(table, entity, context, info);
    return info;
}

} // namespace tev
