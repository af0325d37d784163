/*
 * Parses a cty.dat country list (cp1252 text) into one tev::CountryEntry per alias, and writes
 * entries as eight column files. Each entity line is followed by alias lines up to a ";". Each
 * alias copies the entity's fields and may override its zones, position and continent in brackets.
 * Entity prefixes are brought to the rules' spelling by ruleForm. countryFileBytes lays the
 * entries out column by column, and writeCountryFiles saves each column under the name
 * tev::kCountryFiles gives it.
 */
#include "tools/hostsim/ctyimport.h"

#include "common/cp1252.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <array>
#include <cmath>
#include <utility>

namespace hostsim {
namespace {

// Entities that the evaluation's rules name in another letter case than
// cty.dat does: the files carry the rules' form.
constexpr std::array<const char *, 24> kRuleNames{
    "K", "KL", "KH8", "KG4", "UA", "UA9", "SV", "SV9", "SV/a", "FR/t", "FR/g", "FR/j",
    "FO/a", "FO/c", "FO/m", "LU", "4U1V", "GM/S", "IG9", "IT9", "JW/B", "TA1", "OH0", "OJ0"};

// Entities cty.dat names otherwise than the host's table does: the French
// islands the rules reach as "FR/t", "FR/g" and "FR/j".
constexpr std::array<std::pair<const char *, const char *>, 3> kHostNames{
    {{"FT/t", "FR/t"}, {"FT/g", "FR/g"}, {"FT/j", "FR/j"}}};

QString ruleForm(const QString &prefix)
{
    // Renames are checked first, so "ft/t" becomes "FR/t". Then a case-insensitive match takes the
    // rules' spelling, for example "sv/a" becomes "SV/a". Anything else is returned unchanged.
    for (const auto &[datName, hostName] : kHostNames)
        if (prefix.compare(QLatin1String(datName), Qt::CaseInsensitive) == 0)
            return QLatin1String(hostName);
    for (const char *name : kRuleNames)
        if (prefix.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return QLatin1String(name);
    return prefix;
}

QString hundredths(const QString &degrees, bool &ok)
{
    // Degrees become whole hundredths, rounded half away from zero: "40.45" gives "4045" and
    // "-3.5" gives "-350". Text that is not a number gives "0" with ok false.
    const double v = degrees.trimmed().toDouble(&ok);
    return QString::number(qint64(std::lround(v * 100)));
}

QString zone(const QString &text, bool &ok)
{
    // Normalises the number, so " 05" gives "5"; text that is not a number gives "0" with ok
    // false.
    const int z = text.trimmed().toInt(&ok);
    return QString::number(z);
}

// The text between open and close after the alias key, if any.
QString takeOverride(QString &alias, QChar open, QChar close)
{
    // Only the first opening character is used, and the close is searched after it, so "~" pairs
    // work. For example, "=K1ABC(4)[7]" with "(" and ")" returns "4" and leaves "=K1ABC[7]".
    // Without a close, the alias stays as it is and the bracket later makes isPrefix fail.
    const qsizetype a = alias.indexOf(open);
    if (a < 0)
        return {};
    const qsizetype b = alias.indexOf(close, a + 1);
    if (b < 0)
        return {};
    const QString inner = alias.mid(a + 1, b - a - 1);
    alias.remove(a, b - a + 1);
    return inner;
}

// What an alias line may hold: prefixes and calls, "=", the overrides'
// brackets with their zones, coordinates and time offsets, "," and ";".
bool aliasLineText(QStringView line)
{
    // Any other character, such as ":" or a non-ASCII letter, rejects the whole line.
    for (QChar c : line) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9')
            || QStringView(u"/=()[]<>{}~,;.-+ \t").contains(c);
        if (!ok)
            return false;
    }
    return true;
}

// What an alias is once its overrides are taken off: letters, digits and "/".
bool isPrefix(QStringView alias)
{
    for (QChar c : alias) {
        const char16_t u = c.unicode();
        if (!((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'/'))
            return false;
    }
    return true;
}

} // namespace

bool parseCtyDat(const QByteArray &bytes, std::vector<tev::CountryEntry> &entries, QString &error,
                 QStringList *rejected)
{
    const QString text = tev::cp1252Decode(bytes);
    tev::CountryEntry entity;
    bool inEntity = false;
    QString pending;   // alias text up to the entity's ";"
    int lineNumber = 0;
    // Lines ending in CRLF are handled by removing "\r". inEntity switches between expecting an
    // entity line and gathering alias lines.
    for (QString line : text.split(u'\n')) {
        ++lineNumber;
        line.remove(u'\r');
        if (line.trimmed().isEmpty())
            continue;
        if (!inEntity) {
            const QStringList f = line.split(u':');
            // The fields are name, CQ zone, ITU zone, continent, two coordinates, an unread field
            // 6, and the primary prefix in field 7.
            if (f.size() < 8) {
                error = QStringLiteral("line %1: an entity line needs 8 fields").arg(lineNumber);
                return false;
            }
            bool ok1 = false, ok2 = false, ok3 = false, ok4 = false;
            entity.country = f[0].trimmed();
            entity.cqZone = zone(f[1], ok1);
            entity.ituZone = zone(f[2], ok2);
            entity.continent = f[3].trimmed();
            entity.nord = hundredths(f[4], ok3);
            entity.west = hundredths(f[5], ok4);
            QString primary = f[7].trimmed();
            if (primary.startsWith(u'*'))
                primary.remove(0, 1);   // WAE-only: kept under its own prefix
            entity.dxcc = ruleForm(primary);
            // Entries from earlier entities stay in the caller's vector when this fails.
            if (!(ok1 && ok2 && ok3 && ok4) || primary.isEmpty()) {
                error = QStringLiteral("line %1: bad numbers or no prefix").arg(lineNumber);
                return false;
            }
            inEntity = true;
            pending.clear();
            continue;
        }
        // A rejected line is reported and skipped. If it ended the alias list, a bare ";" stands
        // in for it so the entity still closes.
        if (!aliasLineText(line)) {
            if (rejected)
                *rejected << QStringLiteral("line %1: not an alias list, left out").arg(lineNumber);
            if (!line.trimmed().endsWith(u';'))
                continue;
            line = QStringLiteral(";");   // the entity still ends here
        }
        // Lines are joined without a separator, so a list spanning lines needs its "," at each
        // line end: "AA,AB," then "AC;" gives "AA,AB,AC".
        pending += line.trimmed();
        if (!pending.endsWith(u';'))
            continue;
        pending.chop(1);
        // SkipEmptyParts drops empty items, such as those from ",,".
        for (QString alias : pending.split(u',', Qt::SkipEmptyParts)) {
            alias = alias.trimmed();
            tev::CountryEntry e = entity;
            if (const QString cq = takeOverride(alias, u'(', u')'); !cq.isEmpty())
                e.cqZone = QString::number(cq.toInt());
            if (const QString itu = takeOverride(alias, u'[', u']'); !itu.isEmpty())
                e.ituZone = QString::number(itu.toInt());
            if (const QString pos = takeOverride(alias, u'<', u'>'); !pos.isEmpty()) {
                // For example, "<40.0/75.0>" gives nord 4000 and west 7500. Any other shape leaves
                // the entity's position; ok is not checked.
                const QStringList ll = pos.split(u'/');
                bool ok = false;
                if (ll.size() == 2) {
                    e.nord = hundredths(ll[0], ok);
                    e.west = hundredths(ll[1], ok);
                }
            }
            if (const QString cont = takeOverride(alias, u'{', u'}'); !cont.isEmpty())
                e.continent = cont;
            // The time offset is removed from the alias and its value is dropped.
            takeOverride(alias, u'~', u'~');   // time offset: not in the files
            // "=" marks a whole call; once it is removed, calls and prefixes are stored alike.
            if (alias.startsWith(u'='))
                alias.remove(0, 1);
            e.prefix = alias.trimmed();
            if (e.prefix.isEmpty())
                continue;
            if (!isPrefix(e.prefix)) {
                if (rejected)
                    *rejected << QStringLiteral("line %1: \"%2\" is not a prefix or a call, left out").arg(lineNumber).arg(e.prefix);
                continue;
            }
            entries.push_back(e);
        }
        // The next nonblank line must be a new entity line; entity is overwritten field by field.
        inEntity = false;
    }
    if (inEntity) {
        error = QStringLiteral("the last entity has no closing \";\"");
        return false;
    }
    if (entries.empty()) {
        error = QStringLiteral("no country entries: the file is empty or not a country list");
        return false;
    }
    return true;
}

tev::CountryTable countryTableFromCtyDat(const QString &path)
{
    QFile file(path);
    std::vector<tev::CountryEntry> entries;
    QString error;
    // A failed open or a parse error gives an empty table; the error text is discarded, and
    // partial entries are cleared.
    if (!file.open(QIODevice::ReadOnly) || !parseCtyDat(file.readAll(), entries, error))
        entries.clear();
    return tev::CountryTable(std::move(entries));
}

QStringList masterCalls(const QString &path)
{
    QFile file(path);
    QStringList calls;
    if (!file.open(QIODevice::ReadOnly))
        return calls;
    // One call per line; blank lines and lines starting with "#" are skipped. A missing file gives
    // an empty list.
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QByteArray call = line.trimmed();
        if (!call.isEmpty() && !call.startsWith('#'))
            calls.append(QString::fromLatin1(call));
    }
    return calls;
}

std::array<QByteArray, 8> countryFileBytes(const std::vector<tev::CountryEntry> &entries)
{
    using Column = QString tev::CountryEntry::*;
    constexpr std::array<Column, 8> kColumns{&tev::CountryEntry::dxcc,    &tev::CountryEntry::prefix,
                                             &tev::CountryEntry::continent, &tev::CountryEntry::cqZone,
                                             &tev::CountryEntry::ituZone, &tev::CountryEntry::nord,
                                             &tev::CountryEntry::west,    &tev::CountryEntry::country};
    // File f holds member kColumns[f] of every entry, one CRLF line each, so line i of every file
    // belongs to entries[i]. writeCountryFiles names file f by tev::kCountryFiles[f], so both
    // orders must agree.
    std::array<QByteArray, 8> files;
    for (std::size_t f = 0; f < kColumns.size(); ++f)
        for (const tev::CountryEntry &e : entries)
            files[f] += tev::cp1252Encode(e.*kColumns[f]) + "\r\n";
    return files;
}

bool writeCountryFiles(const QString &tempPath, const std::vector<tev::CountryEntry> &entries, QString &error)
{
    // The result of mkpath is not checked; a missing directory shows up as a failed open below.
    QDir().mkpath(tempPath);
    const std::array<QByteArray, 8> files = countryFileBytes(entries);
    for (std::size_t f = 0; f < files.size(); ++f) {
        const QByteArray &bytes = files[f];
        QSaveFile file(QDir(tempPath).filePath(QLatin1String(tev::kCountryFiles[f])));
        // QSaveFile replaces each file only on commit. On the first failure the loop stops, and
        // files already committed stay written.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
            error = QStringLiteral("cannot write %1").arg(file.fileName());
            return false;
        }
    }
    return true;
}

} // namespace hostsim
