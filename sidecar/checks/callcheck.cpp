#include "sidecar/checks/callcheck.h"

#include "common/textlines.h"

#include <QFile>

#include <algorithm>

namespace tev::checks {

QString MasterList::fileName(QStringView contestSection)
{
    return contestSection.endsWith(u"DIGI") ? QStringLiteral("masterrtty.dat") : QStringLiteral("master.dat");
}

bool MasterList::load(const QString &path)
{
    *this = MasterList();
    const auto lines = readTextLines(path);
    if (!lines)
        return false;
    m_lines.assign(lines->begin(), lines->end());
    m_joined.reserve(m_lines.size());
    for (const QString &line : m_lines)
        m_joined.append(line);
    m_loaded = true;
    return true;
}

const std::vector<int> &MasterList::ofLength(qsizetype n) const
{
    static const std::vector<int> kNone;
    return n >= 3 && n <= 10 ? m_joined.ofLength(n) : kNone;
}

void CheckField::write(const QString &call, CheckColour colour, bool big)
{
    CheckEntry e{call.leftJustified(10, u' ', true), colour, big};
    m_text.insert(qsizetype(m_at) * 10, e.text);
    m_entries.insert(m_entries.begin() + std::ptrdiff_t(m_at), std::move(e));
    ++m_at;
}

void CheckField::writeAtFront(const QString &call, CheckColour colour, bool big)
{
    m_at = 0;
    write(call, colour, big);
}

QString checkedEntry(QString rxcall)
{
    for (QStringView ending : {u"/P", u"/M", u"/MM", u"/QRP"})
        if (rxcall.endsWith(ending))
            rxcall.chop(ending.size());
    return rxcall;
}

namespace {

// The entry with one position (counted from 1) standing for any character.
QString withAnyAt(const QString &entry, qsizetype position)
{
    QString p = entry;
    p[position - 1] = u'?';
    return p;
}

// Whether a text of the entry's length differs from it in at most one
// position, that position not beyond lastPosition (counted from 1): what the
// entry's "?" patterns ask, for an entry without wildcards of its own.
bool differsInOnePlace(QStringView text, QStringView entry, qsizetype lastPosition)
{
    if (text.size() != entry.size())
        return false;
    qsizetype mismatches = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] != entry[i] && (++mismatches > 1 || i >= lastPosition))
            return false;
    return true;
}

struct Search {
    const QString &entry;
    const CallCheckOptions &o;
    CallCheckResult &r;
    int fullCount = 0, n1Count = 0;

    // True while the full field takes more; writes the marker when it is full.
    bool countFull()
    {
        if (++fullCount > o.searchLimit) {
            r.full.writeOverflow();
            return false;
        }
        return true;
    }
    void countN1()
    {
        if (++n1Count > o.searchLimit)
            r.n1.writeOverflow();
    }

    void inLog(const CallList &log)
    {
        auto colourOf = [&](int i) {
            return o.contestMode != 100 && containsBandMarker(log.bands(i), o.band) ? CheckColour::Dupe
                                                                                     : CheckColour::Worked;
        };
        // A call for the full field; false when the field is full, which
        // ends the whole log search, its N+1 part too.
        auto takeFull = [&](int i) {
            const QString &call = log.call(i);
            if (call == entry)
                r.full.writeAtFront(call, colourOf(i), true);
            else
                r.full.write(call, colourOf(i));
            return countFull();
        };
        auto takeN1 = [&](int i) {
            if (!r.n1.contains(log.call(i))) {
                r.n1.write(log.call(i), colourOf(i));
                countN1();
            }
        };
        const bool n1 = entry.size() > 3 && o.n1Search;
        if (!hasWildcards(entry)) {
            // The full field from one search of the joined log; the N+1
            // field from the calls of the entry's length before the one at
            // which a full field ended the log search.
            int stop = log.count();
            if (o.fullSearch) {
                log.joinedCalls().forEachContaining(entry, [&](int i) {
                    if (takeFull(i))
                        return true;
                    stop = i;
                    return false;
                });
            }
            if (!n1)
                return;
            for (int i : log.joinedCalls().oneApart(entry)) {
                if (i >= stop || n1Count > o.searchLimit)
                    break;
                if (differsInOnePlace(log.call(i), entry, 6))
                    takeN1(i);
            }
            return;
        }
        const QString pattern = u'*' + entry + u'*';
        std::vector<QString> n1Patterns;   // positions 1 to 3 always, 4 to 6 as far as the entry goes
        for (qsizetype p = 1; p <= std::min<qsizetype>(6, entry.size()); ++p)
            n1Patterns.push_back(withAnyAt(entry, p));
        for (int i = 0; i < log.count(); ++i) {
            if (o.fullSearch && wildcardMatch(log.call(i), pattern) && !takeFull(i))
                return;
            if (n1 && n1Count <= o.searchLimit
                && std::any_of(n1Patterns.begin(), n1Patterns.end(),
                               [&](const QString &p) { return wildcardMatch(log.call(i), p); }))
                takeN1(i);
        }
    }

    void inMaster(const MasterList &master)
    {
        const QString pattern = u'*' + entry + u'*';
        const bool plain = !hasWildcards(entry);
        // A line for the full field; false when the field is full.
        auto takeFull = [&](const QString &line) {
            const QString &shown = r.full.text();
            if (shown.contains(line)) {
                // Part of a call already shown: only the exact call comes to the front.
                if (line == entry && !(u' ' + shown).contains(u' ' + entry + u' ', Qt::CaseInsensitive)) {
                    r.full.writeAtFront(line, CheckColour::Master, true);
                    ++fullCount;
                }
                return true;
            }
            r.full.write(line, CheckColour::Master, line == entry);
            return countFull();
        };
        if (o.fullSearch) {
            bool full = false;
            if (plain) {
                master.joined().forEachContaining(entry, [&](int i) {
                    full = !takeFull(master.lines()[std::size_t(i)]);
                    return !full;
                });
            } else {
                for (const QString &line : master.lines())
                    if (wildcardMatch(line, pattern) && (full = !takeFull(line)))
                        break;
            }
            if (full)
                return;   // the master search ends, its N+1 part too
        }
        if (entry.size() < 3 || entry.size() > 10)
            return;
        std::vector<QString> n1Patterns;   // an entry with wildcards of its own: any one position
        for (qsizetype p = 1; !plain && p <= entry.size(); ++p)
            n1Patterns.push_back(withAnyAt(entry, p));
        if (!o.n1Search)
            return;
        // A plain entry: the lines one apart from the index; with wildcards, every line of its length.
        const std::vector<int> &lines = plain ? master.joined().oneApart(entry) : master.ofLength(entry.size());
        for (int index : lines) {
            if (n1Count > o.searchLimit)
                break;
            const QString &line = master.lines()[std::size_t(index)];
            const bool match = plain || std::any_of(n1Patterns.begin(), n1Patterns.end(),
                                                    [&](const QString &p) { return wildcardMatch(line, p); });
            if (match && !r.n1.contains(line)) {
                r.n1.write(line, CheckColour::Master);
                countN1();
            }
        }
    }
};

} // namespace

CallCheckResult searchCall(const QString &entry, const CallList &log, const MasterList &master,
                           const CallCheckOptions &options)
{
    CallCheckResult r;
    Search s{entry, options, r};
    if (options.logSearch)
        s.inLog(log);
    if (options.masterSearch)
        s.inMaster(master);
    return r;
}

bool CallCheckState::tick(const QString &rxcall, const CallList &log, const MasterList &master,
                          const CallCheckOptions &options)
{
    const QString entry = checkedEntry(rxcall);
    bool changed = false;
    if (!entry.isEmpty() && (entry != m_checkedCall || options.band != m_checkedBand)) {
        m_result = searchCall(entry, log, master, options);
        m_checkedBand = options.band;
        m_checkedCall = entry;
        changed = true;
    }
    if (entry.size() < 2 && (!m_result.full.entries().empty() || !m_result.n1.entries().empty())) {
        m_result = {};
        changed = true;
    }
    return changed;
}

} // namespace tev::checks
