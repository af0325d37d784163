/*
 * Decides whether a spotted station would be a new country, zone, prefix, call-area or WAE
 * multiplier. Each test searches the contest's multi method for tokens without regard to case, and
 * also uses the contest mode number and the own station's country and continent. It looks up what
 * has been worked in the log's files in Temp, where each value is a list of band markers checked
 * with containsBandMarker for the spot's band. neededMultipliers runs the five tests in turn, and
 * letters turns the result into a short code.
 */
#include "sidecar/callsign/multipliers.h"

#include "common/folders.h"
#include "common/logfile.h"
#include "common/utilities.h"
#include "sidecar/callsign/worked.h"

#include <QFile>
#include <QTextStream>

#include <algorithm>
#include <initializer_list>

namespace tev {
namespace {

bool has(const QString &method, const QString &token) { return method.contains(token, Qt::CaseInsensitive); }

// Exact, case-sensitive comparison, unlike has.
bool oneOf(const QString &value, std::initializer_list<const char16_t *> list)
{
    return std::any_of(list.begin(), list.end(), [&](const char16_t *s) { return value == QStringView(s); });
}

// A value of a worked-multiplier file in Temp: the band markers it was worked on.
QString worked(const MultiplierContext &c, const char *extension, QStringView section, QStringView key)
{
    // An entry that was never written reads as an empty text, which means not worked on any band.
    return c.profile->readFile(QString(QStringLiteral("temp\\") + c.logBase + QLatin1String(extension)), section,
                               key, u"");
}

// "-/MM" and "-/AM": maritime and aeronautical mobiles count for nothing.
bool mobileExcluded(const MultiplierContext &c, const SpotValues &v)
{
    return (has(c.method, QStringLiteral("-/MM")) && v.Rufzeichen.contains(u"/MM", Qt::CaseInsensitive))
        || (has(c.method, QStringLiteral("-/AM")) && v.Rufzeichen.contains(u"/AM", Qt::CaseInsensitive));
}

// Contests in which the country multiplier has conditions of its own.
bool countryBarred(const MultiplierContext &c, const SpotValues &v)
{
    // True means the country multiplier does not count. Mode 107 counts it only for an own country
    // of SP, 129 and 130 only for stations in North America, 131 not between two UR stations, 140
    // not between two YO stations, and 303 never for XE.
    switch (c.contestMode) {
    case 107: return c.ownDxcc != u"SP";
    case 125: return !oneOf(c.ownDxcc, {u"K", u"W", u"VE", u"KL", u"KP2", u"KP4", u"KH6"});
    case 129:
    case 130: return v.Kontinent != u"NA";
    case 131: return v.DXCC == u"UR" && c.ownDxcc == u"UR";
    case 133: return c.ownDxcc != u"HB";
    case 140: return v.DXCC == u"YO" && c.ownDxcc == u"YO";
    case 303: return v.DXCC == u"XE";
    default: return false;
    }
}

} // namespace

SpotValues SpotValues::of(const QString &callsign, const QString &band, const CallsignInfo &i)
{
    return {callsign, band, i.DXCC, i.WPX, i.CQZone, i.ITUZone, i.Kontinent, i.WAE, i.CallArray};
}

bool DXCC_Multi_Needed(const MultiplierContext &c, const SpotValues &v)
{
    const QString value = worked(c, ".dxc", u"DXCC", v.DXCC);
    const bool workedHere = containsBandMarker(value, v.Band);
    const bool mobile = mobileExcluded(c, v);
    // A "-" followed by the country, such as "-DL", takes that country out.
    const bool excluded = has(c.method, u'-' + v.DXCC) || mobile;
    bool needed = false;
    // The three tokens add to one another. "DXCC" obeys countryBarred, "DX-CC" does not, and
    // "DXONECC" asks for a country never worked on any band.
    if (has(c.method, QStringLiteral("DXCC")))
        needed = !countryBarred(c, v) && !workedHere && !excluded;
    if (has(c.method, QStringLiteral("DX-CC")))
        needed = needed || (!workedHere && !excluded);
    if (has(c.method, QStringLiteral("DXONECC"))) {
        // In contest 300 a country never worked is not barred by "DXONECC-".
        const bool barred = c.contestMode != 300 && has(c.method, QStringLiteral("DXONECC-") + v.DXCC);
        needed = needed || (value.isEmpty() && !barred && !mobile);
    }
    return needed;
}

bool Zone_Multi_Needed(const MultiplierContext &c, const SpotValues &v)
{
    if (!has(c.method, QStringLiteral("ZONE")))
        return false;
    const bool itu = c.contestMode == 112 || c.contestMode == 124 || c.contestMode == 132;
    return !containsBandMarker(worked(c, ".cqz", u"CQZONE", itu ? v.ITUZone : v.CQZone), v.Band);
}

bool WPX_Multi_Needed(const MultiplierContext &c, const SpotValues &v)
{
    // Only the exact method "WPX" takes this path, and a missing file raises AppError 53.
    if (c.method == u"WPX") {
        // Prefixes count once per contest: any line that holds the prefix.
        QFile file(resolvePath(c.tempPath + c.logBase + QStringLiteral(".wpx")));
        if (!file.open(QIODevice::ReadOnly))
            throw AppError(53, QStringLiteral("File not found: %1").arg(file.fileName()));
        QTextStream in(&file);
        in.setEncoding(QStringConverter::Latin1);
        QString line;
        while (in.readLineInto(&line))
            if (line.contains(v.WPX, Qt::CaseInsensitive))
                return false;
        return true;
    }
    const QString value = worked(c, ".wpx", u"WPX", v.WPX);
    const bool notHere = !containsBandMarker(value, v.Band);

    bool a = false;
    // Counts per band, with the continent and country conditions of modes 116, 127 and 136.
    if (has(c.method, QStringLiteral("WPXPROBAND"))) {
        const bool okOm = oneOf(c.ownDxcc, {u"OK", u"OM"});
        const bool barred = (c.contestMode == 116 && v.Kontinent != u"AS")
            || (c.contestMode == 127 && v.Kontinent != u"OC" && c.ownContinent != u"OC")
            || (c.contestMode == 136 && (!okOm || oneOf(v.DXCC, {u"OK", u"OM"})));
        a = !barred && notHere;
    }
    // "WPX+" followed by the country makes the prefix count on each band for that country too.
    // Modes 132 and 318 narrow this to YU or to the countries in dxccSum, which must be enclosed
    // in commas.
    if (!has(c.method, QStringLiteral("WPX+") + v.DXCC))
        return a;
    if ((c.contestMode == 132 && v.DXCC != u"YU")
        || (c.contestMode == 318 && !c.dxccSum.contains(u',' + v.DXCC + u',')))
        return a;
    return a || notHere;
}

bool CallArray_Multi_Needed(const MultiplierContext &c, const SpotValues &v)
{
    if (!has(c.method, QStringLiteral("CALLARRAY+") + v.DXCC + u','))
        return false;
    const QString value = worked(c, ".dxc", u"CALLARRAY", v.CallArray);
    // In mode 302 a call area counts once per contest, so any band marker means it is already
    // worked.
    const bool workedAlready = containsBandMarker(value, v.Band) || (c.contestMode == 302 && !value.isEmpty());
    return !workedAlready && !mobileExcluded(c, v);
}

bool WAE_Multi_Needed(const MultiplierContext &c, const SpotValues &v)
{
    bool w = has(c.method, QStringLiteral("WAEDC"));
    // Outside RTTY only Europe against the rest of the world counts.
    if (c.lastMode != u"RTTY" && (v.Kontinent == u"EU") == (c.ownContinent == u"EU"))
        w = false;
    // Their call areas count instead.
    if (oneOf(v.DXCC, {u"K", u"VE", u"VK", u"ZL", u"ZS", u"JA", u"PY", u"UA9"}))
        w = false;
    if (w)
        w = !containsBandMarker(worked(c, ".dxc", u"DXCC", v.DXCC), v.Band);
    // Mode 317 counts OK stations whatever else was decided.
    return c.contestMode == 317 ? (w || v.DXCC == u"OK") : w;
}

QString NeededMultipliers::letters() const
{
    QString l;
    // Both country and WAE write 'D'. For example, with country and prefix needed the text is
    // "DW".
    for (const auto &[needed, letter] : {std::pair{country, u'D'}, std::pair{zone, u'Z'}, std::pair{prefix, u'W'},
                                         std::pair{callArea, u'A'}, std::pair{wae, u'D'}})
        if (needed)
            l += QChar(letter);
    return l;
}

NeededMultipliers neededMultipliers(const MultiplierContext &c, const SpotValues &v)
{
    NeededMultipliers n;
    n.country = DXCC_Multi_Needed(c, v);
    n.zone = Zone_Multi_Needed(c, v);
    n.prefix = WPX_Multi_Needed(c, v);
    n.callArea = CallArray_Multi_Needed(c, v);
    n.wae = WAE_Multi_Needed(c, v);
    return n;
}

} // namespace tev
