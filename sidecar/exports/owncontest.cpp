/*
 * Reads and writes the own contest definition, one section per mode in contestsetup.ini, and
 * builds the fixed-width lines of the Call Comments list. read turns a section's keys into an
 * OwnContest, and keys turns one back into the complete ordered key list that save writes in one
 * call, so read and keys must agree on each key's spelling. The name is stored with a leading "_"
 * and shown without it. Point texts pass through points both ways, so a stored value is either a
 * nonzero number as typed or "0".
 */
#include "sidecar/exports/owncontest.h"

#include "common/logfile.h"
#include "common/profile.h"

namespace tev {

namespace owncontest {

namespace {

// Exchange::None falls to the default and gives "", which keys stores as an empty EX and OWNEX.
const char *exchangeKey(Exchange e)
{
    switch (e) {
    case Exchange::Serial: return "NB";
    case Exchange::Zone: return "ZO";
    case Exchange::Other: return "SPEZIAL";
    default: return "";
    }
}

} // namespace

QString points(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok && v != 0 ? text.trimmed() : QStringLiteral("0");
}

QString section(int mode)
{
    static const char *kSections[] = {"OWN-CONTEST-SSB", "OWN-CONTEST-CW", "OWN-CONTEST-DIGI"};
    // A mode outside 0..2 gives an empty section, which ConDef treats as nothing chosen.
    return mode >= 0 && mode < 3 ? QLatin1String(kSections[mode]) : QString();
}

OwnContest read(const Profile &p, const QString &s)
{
    OwnContest c;
    auto key = [&](const char16_t *k, const QString &fallback) { return p.readFile(kFile, s, QStringView(k), fallback); };
    c.name = key(u"NAME", kDefaultName).trimmed();
    // Only one leading "_" is removed, the one keys adds on save.
    if (c.name.startsWith(u'_'))
        c.name.remove(0, 1);
    QString all;
    for (const char *b : kBands)
        all += QLatin1String(b) + u',';
    // Without a BAND key the fallback lists every band, so a section never written has all band
    // boxes on.
    all.chop(1);
    const QString bands = key(u"BAND", all);
    for (std::size_t i = 0; i < kBands.size(); ++i)
        c.bands[i] = bands.contains(QLatin1String(kBands[i]), Qt::CaseInsensitive);
    const QString ex = key(u"EX", QString());
    // Only an exact, case-sensitive match on "NB", "ZO" or "SPEZIAL" sets the exchange; any other
    // text leaves None.
    for (Exchange e : {Exchange::Serial, Exchange::Zone, Exchange::Other})
        if (ex == QLatin1String(exchangeKey(e)))
            c.exchange = e;
    c.cabrillo = key(u"LOG", QString()) == u"CABRILLO";
    const char16_t *pointKeys[] = {u"QSOPOINT1", u"QSOPOINT2", u"QSOPOINT3"};
    for (std::size_t i = 0; i < 3; ++i)
        c.points[i] = points(key(pointKeys[i], QStringLiteral("0")));
    const QString check = key(u"CHECK", QString());
    c.newDxcc = check.contains(u"D+", Qt::CaseInsensitive);
    c.newZone = check.contains(u"Z+", Qt::CaseInsensitive);
    return c;
}

// Besides the edited values, fixed keys are written (MODE and REPMODE "999", POINTMETHOD,
// SCOREMETHOD), and EX is repeated as OWNEX. Each chosen D+ or Z+ in CHECK brings its matching
// multiplier into MULTIMETHOD.
std::vector<std::pair<QString, QString>> keys(const OwnContest &c)
{
    // A name is one line of the file: line ends in it become blanks.
    QString name = c.name;
    name.replace(u'\r', u' ').replace(u'\n', u' ');
    name = name.trimmed();
    if (name.isEmpty())
        name = kDefaultName;
    // A blank name becomes kDefaultName, and then "_" is prefixed unless one is already there:
    // "Test" is stored as "_Test".
    if (!name.startsWith(u'_'))
        name.prepend(u'_');
    QString bands;
    for (std::size_t i = 0; i < kBands.size(); ++i)
        if (c.bands[i])
            bands += QLatin1String(kBands[i]) + u',';
    const QString ex = QLatin1String(exchangeKey(c.exchange));
    QString check, multi;
    if (c.newDxcc) {
        check += QStringLiteral("D+,");
        multi += QStringLiteral("DXCC-WAE,");
    }
    if (c.newZone) {
        check += QStringLiteral("Z+,");
        multi += QStringLiteral("ZONE,");
    }
    return {
        {QStringLiteral("MODE"), QStringLiteral("999")},
        {QStringLiteral("REPMODE"), QStringLiteral("999")},
        {QStringLiteral("NAME"), name},
        {QStringLiteral("BAND"), bands},
        {QStringLiteral("EX"), ex},
        {QStringLiteral("OWNEX"), ex},
        {QStringLiteral("LOG"), c.cabrillo ? QStringLiteral("CABRILLO") : QString()},
        {QStringLiteral("QSOPOINT1"), points(c.points[0])},
        {QStringLiteral("QSOPOINT2"), points(c.points[1])},
        {QStringLiteral("QSOPOINT3"), points(c.points[2])},
        {QStringLiteral("CHECK"), check},
        {QStringLiteral("POINTMETHOD"), QStringLiteral("OWNEXCHANGE")},
        {QStringLiteral("MULTIMETHOD"), multi},
        {QStringLiteral("SCOREMETHOD"), QStringLiteral("APxAM")},
    };
}

void save(const Profile &p, const QString &s, const OwnContest &c) { p.writeFileKeys(kFile, s, keys(c)); }

} // namespace owncontest

QString callCommentLine(QStringView line)
{
    // A line whose comment column holds only blanks gives an empty result, and CallKom leaves that
    // QSO out of its list.
    if (logField(line, LogField::Comment).trimmed().isEmpty())
        return {};
    const std::pair<LogField, int> columns[] = {
        {LogField::QsoNumber, 6},    {LogField::Date, 12},        {LogField::Time, 7},
        {LogField::Callsign, 12},    {LogField::Band, 4},         {LogField::Mode, 5},
        {LogField::SentExchange, 6}, {LogField::ReceivedExchange, 6}, {LogField::Comment, 23},
    };
    QString out;
    for (const auto &[field, width] : columns) {
        // The mode as the log holds it (LSB stays LSB here).
        const LogColumn &c = kLogColumns[std::size_t(field)];
        // firstColumn counts from 1. A short line gives short or empty values here, which the
        // padding below fills with blanks.
        QString v = line.mid(c.firstColumn - 1, c.width).toString();
        while (v.startsWith(u' '))
            v.remove(0, 1);
        // Each value is padded or cut to its width, so every output line is 81 characters wide
        // (6+12+7+12+4+5+6+6+23).
        out += v.leftJustified(width, u' ', true);
    }
    return out;
}

} // namespace tev
