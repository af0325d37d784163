/*
 * Supplies the data side of the five check windows: a table of each window's fixed facts, builders
 * that turn host files or the contest method into lists of CheckItem, and painters that turn a
 * list into styled text runs. A caller builds a list, then paints it for a band, passing a
 * WorkedLookup that returns the band-marker text worked for a section and key; itemStatus
 * classifies that text and shownStatus applies the window's switches to it. Nothing here keeps
 * state between calls.
 */
#include "sidecar/checks/checkwindows.h"

#include "common/keys/setup.h"
#include "common/textlines.h"
#include "sidecar/callsign/worked.h"

#include <QSet>

#include <algorithm>

namespace tev::checks {

// The entry with "%1" in its title text is filled with the band by checkTitle.
const std::array<CheckWindowFacts, 5> kCheckWindows{{
    {CheckKind::Dxcc, u"DXCCCheck", u"DXCC-Check", u"Update", 1513, u".dxc", u"DXCC", u"Load DXCC File",
     u"DXCCCHECK", 2500, u" DXCC on %1m <ALT+M>", keys::setup::DXCCCHECKON},
    {CheckKind::Zone, u"ZoneCheck", u"Zones", u"ZonenAktualisieren", 1500, u".cqz", u"CQZONE", u"Load Zone File",
     u"ZONECHECK", 2000, u"Zones on %1m <ALT+Z>", keys::setup::ZONECHECKON},
    {CheckKind::State, u"StateCheck", u"States/Provinces", u"StatesAktualisieren", 1600, u".sta", nullptr,
     u"Load States File", u"STATECHECK", 2000, u"States on %1m <ALT+M>", keys::setup::STATECHECKON},
    {CheckKind::MultiList, u"MultiListCheck", u"Multi Check", u"Aktualisieren", 1503, u".sdk", u"SPEZIAL",
     u"Load Statistic File", u"MULTILISTCHECK", 2000, u"Multis on %1m <ALT+M>", keys::setup::MULTILISTCHECKON},
    {CheckKind::CallArray, u"CallArrayCheck", u"Callsign Arrays", u"CallArrayAktualisieren", 1633, u".dxc",
     u"CALLARRAY", u"Load CallArray File", u"CALLARRAYCHECK", 2000, u"Call Area on %1m <ALT+M>",
     keys::setup::CALLARRAYCHECKON},
}};

const CheckWindowFacts &checkWindow(CheckKind kind)
{
    // Each kind must have an entry: the find result is dereferenced without a check for end.
    return *std::find_if(kCheckWindows.begin(), kCheckWindows.end(), [&](const auto &s) { return s.kind == kind; });
}

// Markers naming this band mean worked here, an empty text means never worked, and anything else
// worked elsewhere: "40M" on band "20" gives WorkedElsewhere.
ItemStatus itemStatus(QStringView value, QStringView band)
{
    if (containsBandMarker(value, band))
        return ItemStatus::WorkedHere;
    return value.isEmpty() ? ItemStatus::Needed : ItemStatus::WorkedElsewhere;
}

// An item worked elsewhere with otherBands off falls through and is shown as Needed when needed is
// on; a WorkedHere item is shown only with worked on.
std::optional<ItemStatus> shownStatus(ItemStatus status, const Switches &s)
{
    if (status == ItemStatus::WorkedHere)
        return s.worked ? std::optional(status) : std::nullopt;
    if (status == ItemStatus::WorkedElsewhere && s.otherBands)
        return status;
    return s.needed ? std::optional(ItemStatus::Needed) : std::nullopt;
}

namespace {

// Names in alphabetical order: letters compare without regard to case first.
void sortAlphabetically(std::vector<QString> &names)
{
    // Case-insensitive first, code units only to break a tie, so "ab" precedes "AC" and "AB"
    // precedes "ab".
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
}

} // namespace

std::vector<CheckItem> DXCC_List_Load(const QByteArray &dxccFile, const QByteArray &continentFile)
{
    std::vector<CheckItem> list;
    // The files run in parallel: line i of the continent file belongs to line i of the DXCC file.
    const QStringList countries = textLines(dxccFile), continents = textLines(continentFile);
    QString previous;
    QSet<QString> listed;   // a long file costs no more than a read of it
    for (qsizetype i = 0; i < countries.size(); ++i) {
        const QString country = countries[i].trimmed();
        // A repeat of the line before is skipped cheaply; listed catches repeats further apart, so
        // a country keeps its first line and that line's continent.
        if (country == previous)
            continue;
        previous = country;
        if (listed.contains(country))
            continue;
        listed.insert(country);
        CheckItem item;
        item.section = QStringLiteral("DXCC");
        item.key = country;
        // Padded and cut to five characters: "DL" gives "DL   ".
        item.text = country.leftJustified(5, u' ', true);
        item.continent = i < continents.size() ? continents[i].trimmed() : QString();
        list.push_back(std::move(item));
    }
    return list;
}

std::vector<CheckItem> zoneItems(int count)
{
    std::vector<CheckItem> items;
    // Keys are zero-padded to two digits ("01", "40"); the count is capped at 999, so zones above
    // 99 get three-digit keys.
    for (int z = 1; z <= std::min(count, 999); ++z) {
        const QString key = QStringLiteral("%1").arg(z, 2, 10, QLatin1Char('0'));
        items.push_back({QStringLiteral("CQZONE"), key, key + u' ', {}, false});
    }
    return items;
}

std::vector<StateList> stateLists(QStringView ex)
{
    std::vector<StateList> lists;
    qsizetype at = 0;
    for (int n = 0; n < 20; ++n) {
        const qsizetype st = ex.indexOf(u"ST:", at, Qt::CaseInsensitive);
        if (st < 0)
            break;
        const qsizetype countryStart = st + 3;
        const qsizetype colon = ex.indexOf(u':', countryStart);
        // An "ST:" without a later colon ends the parsing.
        if (colon < 0)
            break;
        const qsizetype comma = ex.indexOf(u',', colon + 1);
        const QStringView file = comma < 0 ? ex.sliced(colon + 1) : ex.sliced(colon + 1, comma - colon - 1);
        lists.push_back({ex.sliced(countryStart, colon - countryStart).trimmed().toString(), file.trimmed().toString()});
        at = comma < 0 ? ex.size() : comma + 1;
    }
    return lists;
}

std::vector<QString> statesOf(const QByteArray &stateFile, QStringView country)
{
    std::vector<QString> states;
    const QStringList lines = textLines(stateFile);
    const QString header = u'[' + country.toString() + u']';
    qsizetype i = 0;
    // The header must equal a whole line; without it i reaches the end and no states are read.
    while (i < lines.size() && lines[i] != header)
        ++i;
    QString previous;
    for (++i; i < lines.size() && !lines[i].startsWith(u'['); ++i) {
        const qsizetype eq = lines[i].indexOf(u'=');
        const QString value = lines[i].sliced(eq + 1).trimmed();   // no "=": the whole line
        // Only a repeat of the value just before is dropped.
        if (value.isEmpty() || value == previous)
            continue;
        previous = value;
        states.push_back(value);
    }
    sortAlphabetically(states);
    return states;
}

std::vector<CheckItem> stateItems(const QString &country, const std::vector<QString> &states, bool afterAnotherGroup)
{
    std::vector<CheckItem> items;
    for (const QString &s : states)
        items.push_back({country, s, s + u' ', {}, afterAnotherGroup && items.empty()});
    return items;
}

QString multiListName(QStringView method)
{
    const QString padded = u' ' + method.toString() + u' ';
    const qsizetype at = padded.indexOf(u"MULTILIST:");
    if (at < 0)
        return {};
    const qsizetype start = at + 10;
    const qsizetype comma = padded.indexOf(u',', start);
    // The name runs from after the ten characters of "MULTILIST:" to the next comma or the end,
    // trimmed: "MULTILIST:usa.txt,X" gives "usa.txt".
    return (comma < 0 ? padded.sliced(start) : padded.sliced(start, comma - start)).trimmed();
}

std::vector<CheckItem> multiListItems(const QByteArray &file)
{
    std::vector<QString> names;
    // Blank lines are dropped; repeated names are kept.
    for (const QString &line : textLines(file))
        if (const QString t = line.trimmed(); !t.isEmpty())
            names.push_back(t);
    sortAlphabetically(names);
    std::vector<CheckItem> items;
    items.reserve(names.size());
    for (QString &n : names)
        items.push_back({QStringLiteral("SPEZIAL"), n, n + u' ', {}, false});
    return items;
}

namespace {

struct AreaPattern {
    const char16_t *token;   // the method contains it
    const char16_t *prefix;
    int first, last;         // digits, in this order
};
// The call areas each "CALLARRAY+<country>" adds.
constexpr std::array<AreaPattern, 19> kCallAreas{{
    {u"CALLARRAY+K", u"W", 0, 9},     {u"CALLARRAY+VE", u"VE", 0, 9}, {u"CALLARRAY+VK", u"VK", 1, 8},
    {u"CALLARRAY+ZL", u"ZL", 0, 6},   {u"CALLARRAY+ZS", u"ZS", 0, 9}, {u"CALLARRAY+JA", u"JA", 0, 9},
    {u"CALLARRAY+PY", u"PY", 0, 9},   {u"CALLARRAY+UA9", u"UA", 8, 10}, {u"CALLARRAY+JW", u"JW", 0, 9},
    {u"CALLARRAY+JX", u"JX", 0, 9},   {u"CALLARRAY+LA", u"LA", 0, 9}, {u"CALLARRAY+OH", u"OH", 1, 9},
    {u"CALLARRAY+OH0", u"OH", 0, 0},  {u"+OJ0", u"OJ", 0, 0},         {u"CALLARRAY+OX", u"OX", 0, 9},
    {u"CALLARRAY+OY", u"OY", 0, 9},   {u"CALLARRAY+OZ", u"OZ", 0, 9}, {u"CALLARRAY+SM", u"SM", 0, 9},
    {u"CALLARRAY+TF", u"TF", 0, 9},
}};

} // namespace

std::vector<QString> callAreas(QStringView method)
{
    const QString padded = u' ' + method.toString() + u' ';
    std::vector<QString> areas;
    if (!padded.contains(u"CALLARRAY"))
        return areas;
    for (const AreaPattern &p : kCallAreas) {
        // Tokens are tested as substrings, so a method holding "CALLARRAY+OH0" also holds
        // "CALLARRAY+OH" and gets OH1 to OH9 as well as OH0.
        if (!padded.contains(QStringView(p.token)))
            continue;
        for (int d = p.first; d <= p.last; ++d)   // UA: 8, 9 and 0 (the "10")
            areas.push_back(QString::fromUtf16(p.prefix) + QString::number(d % 10));
    }
    sortAlphabetically(areas);
    // std::unique drops only adjacent equals, which is why the sort comes first.
    areas.erase(std::unique(areas.begin(), areas.end()), areas.end());
    return areas;
}

std::vector<CheckItem> callAreaItems(const std::vector<QString> &areas)
{
    std::vector<CheckItem> items;
    // Right-justified to four characters without cutting: "W1" gives "  W1".
    for (const QString &a : areas)
        items.push_back({QStringLiteral("CALLARRAY"), a, a.rightJustified(4, u' '), {}, false});
    return items;
}

namespace {

RunStyle styleOf(ItemStatus s)
{
    switch (s) {
    case ItemStatus::WorkedHere: return RunStyle::WorkedHere;
    case ItemStatus::WorkedElsewhere: return RunStyle::WorkedElsewhere;
    case ItemStatus::Needed: break;
    }
    return RunStyle::Needed;
}

bool continentShown(const QString &continent, const Switches &s)
{
    // The continent's position in kContinents picks its switch; the comparison is exact.
    for (std::size_t i = 0; i < kContinents.size(); ++i)
        if (continent == QStringView(kContinents[i]))
            return s.continents[i];
    return true;   // a continent without a filter is always shown
}

} // namespace

Paint paintItems(CheckKind kind, const std::vector<CheckItem> &items, const QString &band, const Switches &switches,
                 const WorkedLookup &worked)
{
    Paint paint;
    paint.runs.reserve(items.size());
    // The first country of the list is not shown.
    const std::size_t first = kind == CheckKind::Dxcc ? 1 : 0;
    for (std::size_t i = first; i < items.size(); ++i) {
        const CheckItem &item = items[i];
        // The group break is added before the filters, so it appears even when the group's first
        // item is hidden.
        if (item.groupStart)
            paint.runs.push_back({QStringLiteral("\n\n"), RunStyle::Plain});
        if (kind == CheckKind::Dxcc && !continentShown(item.continent, switches))
            continue;
        const auto shown = shownStatus(itemStatus(worked(item.section, item.key), band), switches);
        if (!shown)
            continue;
        paint.runs.push_back({item.text, styleOf(*shown)});
        // Counts only the items drawn; checkTitle puts this count in the DXCC title.
        ++paint.shown;
    }
    return paint;
}

Paint paintCallAreas(const std::vector<CheckItem> &items, const QString &band, const WorkedLookup &worked)
{
    Paint paint;
    // Lays the areas out as a grid with one four-character column per final digit. previous starts
    // at -10 so the first item opens no new line; a digit not above the one before starts a new
    // line. Skipped digits add four blanks each, and a new line is indented by d * 4: after "W3",
    // "W4", an item ending in 2 gives a line break and eight blanks.
    int previous = -10, column = 0;
    for (const CheckItem &item : items) {
        // digitValue gives -1 for a character that is not a digit; an empty key counts as 0.
        const int d = item.key.isEmpty() ? 0 : item.key.back().digitValue();
        QString lead;
        if (d <= previous)
            lead += u'\n';
        if (d > column + 1)
            lead += QString((d - column) * 4 - 4, u' ');
        else if (d < column)
            lead += QString(d * 4, u' ');
        if (!lead.isEmpty())
            paint.runs.push_back({lead, RunStyle::Plain});
        // Call areas have two styles only, worked on this band or not, and ignore the switches.
        const bool here = itemStatus(worked(item.section, item.key), band) == ItemStatus::WorkedHere;
        paint.runs.push_back({item.text, here ? RunStyle::WorkedHere : RunStyle::Needed});
        ++paint.shown;
        previous = column = d;
    }
    return paint;
}

QString checkTitle(CheckKind kind, const QString &band, int shown)
{
    const QString text = QString::fromUtf16(checkWindow(kind).titleText).arg(band);
    // For DXCC the count leads: 42 shown gives a blank, "42", then the title text with %1 replaced
    // by the band.
    return kind == CheckKind::Dxcc ? u' ' + QString::number(shown) + text : text;
}

} // namespace tev::checks
