// The call check's searches on a small log and master list, and the real
// master call list.
#include "sidecar/checks/callcheck.h"
#include "tests/harness/harness.h"
#include "tools/hostsim/ctyimport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tev;
using namespace tev::checks;

namespace {

// A log and a master file written as the host has them.
struct Lists {
    QTemporaryDir dir;
    CallList log;
    MasterList master;

    // Each call gets one band line, and "20M" fills in when the band list runs short. The log is
    // loaded from the temporary folder with a trailing slash and the base "L".
    Lists(const QList<QByteArray> &calls, const QList<QByteArray> &bands, const QByteArray &masterFile)
    {
        QByteArray cal, ban;
        for (qsizetype i = 0; i < calls.size(); ++i) {
            cal += calls[i] + "\r\n";
            ban += bands.value(i, "20M") + "\r\n";
        }
        put(QStringLiteral("L.cal"), cal);
        put(QStringLiteral("L.ban"), ban);
        put(QStringLiteral("master.dat"), masterFile);
        log.load(dir.path() + u'/', QStringLiteral("L"));
        master.load(dir.filePath(QStringLiteral("master.dat")));
    }
    void put(const QString &name, const QByteArray &bytes)
    {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }
};

// Entry texts are padded to ten characters, as in "DL1ABC    ", so they are trimmed here for
// comparison.
QStringList texts(const CheckField &f)
{
    QStringList out;
    for (const CheckEntry &e : f.entries())
        out << e.text.trimmed();
    return out;
}

CallCheckOptions options(bool n1 = false, const char *band = "20")
{
    CallCheckOptions o;
    o.n1Search = n1;
    o.band = QString::fromLatin1(band);
    return o;
}

TEST(CallCheck, EntriesOrderColoursAndSizes)
{
    Lists l({"DL1ABC", "DL1XYZ", "W1DL1A"}, {"20M", "40M", "15M"}, "DL1AB\r\nDL1ABCD\r\nXDL1ABC\r\nK1XX\r\n");
    CallCheckResult r = searchCall(QStringLiteral("DL1ABC"), l.log, l.master, options());
    // The exact call first, large; DL1AB is part of it and not repeated; the
    // master's calls in black after the log's.
    EXPECT_EQ(texts(r.full), (QStringList{"DL1ABC", "DL1ABCD", "XDL1ABC"}));
    // The entry is padded to ten characters, coloured as a dupe because it was worked on 20, and
    // large because it is the exact call.
    EXPECT_EQ(r.full.entries()[0], (CheckEntry{QStringLiteral("DL1ABC    "), CheckColour::Dupe, true}));   // worked on 20 m
    EXPECT_EQ(r.full.entries()[1].colour, CheckColour::Master);
    EXPECT_FALSE(r.full.entries()[1].big);

    // Another band: the log's call is no dupe; contest 100 knows no dupes.
    EXPECT_EQ(searchCall(QStringLiteral("DL1"), l.log, l.master, options(false, "40")).full.entries()[1].colour,
              CheckColour::Dupe);   // DL1XYZ, worked on 40 m
    CallCheckOptions noDupes = options();
    // Under contest mode 100, calls found in the log are coloured Worked, never Dupe, as the
    // colour rule in referenceSearch shows.
    noDupes.contestMode = 100;
    EXPECT_EQ(searchCall(QStringLiteral("DL1ABC"), l.log, l.master, noDupes).full.entries()[0].colour, CheckColour::Worked);

    // The exact call only in the master file: moved to the front when a shown call contains it.
    r = searchCall(QStringLiteral("DL1AB"), l.log, l.master, options());
    EXPECT_EQ(texts(r.full).value(0), u"DL1AB");
    EXPECT_TRUE(r.full.entries()[0].big);
    EXPECT_EQ(r.full.entries()[0].colour, CheckColour::Master);
    EXPECT_EQ(texts(r.full).count(QStringLiteral("DL1AB")), 1);
}

TEST(CallCheck, LimitsAndTheMarker)
{
    QList<QByteArray> calls;
    for (int i = 0; i < 80; ++i)
        calls << "DL" + QByteArray::number(100 + i);
    Lists l(calls, {}, "DL999\r\n");
    CallCheckOptions o = options();
    o.masterSearch = false;
    const CallCheckResult r = searchCall(QStringLiteral("DL1"), l.log, l.master, o);
    // All 80 log calls, DL100 to DL179, contain "DL1". Writing stops at the first call past the
    // limit, and then the marker follows.
    ASSERT_EQ(r.full.entries().size(), 76u);   // 75 calls, then the blue marker
    EXPECT_EQ(r.full.entries().back(), (CheckEntry{QStringLiteral(">>>       "), CheckColour::Overflow, false}));
    // 76 entries of ten characters each give 760.
    EXPECT_EQ(r.full.text().size(), 760);
}

TEST(CallCheck, NPlusOne)
{
    // Log calls differing from DL1ABCDE in position 2 and in position 7.
    Lists l({"DX1ABCDE", "DL1ABCXE"}, {}, "DL1ABCXE\r\nDK1\r\nDL2\r\nDL12\r\n");
    // Log calls are tried with positions 1 to 6 replaced, so DL1ABCXE, which differs at position
    // 7, comes from the master file. DX1ABCDE, worked on 20, is a dupe.
    CallCheckResult r = searchCall(QStringLiteral("DL1ABCDE"), l.log, l.master, options(true));
    // From the log only up to position 6; the master file for any position.
    EXPECT_EQ(texts(r.n1), (QStringList{"DX1ABCDE", "DL1ABCXE"}));
    EXPECT_EQ(r.n1.entries()[0].colour, CheckColour::Dupe);
    EXPECT_EQ(r.n1.entries()[1].colour, CheckColour::Master);
    // Three characters: the master file only.
    r = searchCall(QStringLiteral("DL1"), l.log, l.master, options(true));
    // The master's n+1 search needs equal length: DK1 and DL2 differ in one place, while DL12 is
    // longer.
    EXPECT_EQ(texts(r.n1), (QStringList{"DK1", "DL2"}));
}

TEST(CallCheck, EntriesAndTheTimer)
{
    struct Case { const char *rxcall, *entry; };
    // Only upper-case designators at the end are stripped; "/p" stays.
    for (const Case &c : {Case{"DL1ABC/P", "DL1ABC"}, Case{"DL1ABC/QRP", "DL1ABC"}, Case{"DL1ABC/MM", "DL1ABC"},
                          Case{"DL1ABC/M/P", "DL1ABC"}, Case{"DL1ABC/p", "DL1ABC/p"}, Case{"", ""}})
        EXPECT_EQ(checkedEntry(QString::fromLatin1(c.rxcall)), QLatin1String(c.entry)) << c.rxcall;

    Lists l({"DL1ABC"}, {"20M"}, "DL1ABD\r\n");
    CallCheckState s;
    CallCheckOptions o = options();
    // tick returns whether a search ran, and it searches again only when the entry or the options
    // changed.
    EXPECT_FALSE(s.tick(QString(), l.log, l.master, o));           // empty: no search
    EXPECT_TRUE(s.tick(QStringLiteral("DL1"), l.log, l.master, o));
    EXPECT_EQ(texts(s.result().full), (QStringList{"DL1ABC", "DL1ABD"}));
    EXPECT_FALSE(s.tick(QStringLiteral("DL1"), l.log, l.master, o));   // nothing changed
    o.band = QStringLiteral("40");
    EXPECT_TRUE(s.tick(QStringLiteral("DL1"), l.log, l.master, o));    // only the band: searched again
    EXPECT_EQ(s.result().full.entries()[0].colour, CheckColour::Worked);
    // A one-character entry still counts as a change, but it shows nothing.
    EXPECT_TRUE(s.tick(QStringLiteral("D"), l.log, l.master, o));      // one character: nothing shown
    EXPECT_TRUE(s.result().full.entries().empty());
}

TEST(MasterFile, NamesRealListAndJunk)
{
    // Only the exact, case-sensitive name "CQWWDIGI" selects the RTTY master list.
    EXPECT_EQ(MasterList::fileName(u"CQWWDIGI"), u"masterrtty.dat");
    EXPECT_EQ(MasterList::fileName(u"CQWWdigi"), u"master.dat");
    EXPECT_EQ(MasterList::fileName(u"CQWW"), u"master.dat");

    MasterList m;
    EXPECT_FALSE(m.load(QStringLiteral("/nonexistent/master.dat")));
    EXPECT_FALSE(m.loaded());
    if (QFile::exists(hostsim::kDebianMasterScp)) {   // a real list loads whole
        ASSERT_TRUE(m.load(hostsim::kDebianMasterScp));
        EXPECT_GT(m.lines().size(), 80000u);
        EXPECT_GT(m.ofLength(5).size(), 20000u);
    }

    // Binary junk, 30-character lines and an empty line: loaded, searched, no harm.
    Lists l({"DL1ABC"}, {}, QByteArray("\x00\x01\xFF\r\n", 5) + QByteArray(30, 'D') + "\r\n\r\nDL1X\r\n");
    EXPECT_EQ(l.master.lines().size(), 4u);
    EXPECT_TRUE(l.master.ofLength(30).empty());
    const CallCheckResult r = searchCall(QStringLiteral("D"), l.log, l.master, options(true));
    EXPECT_TRUE(texts(r.full).contains(QString(10, u'D')));   // cut to 10
    // Entries made only of wildcard or bracket characters must still return; their results are not
    // checked.
    for (const char *entry : {"*", "???", "[", "#"})
        searchCall(QString::fromLatin1(entry), l.log, l.master, options(true));
}

// The searches written out call by call, pattern by pattern, as the rules
// read: the oracle the indexed searches must agree with.
CallCheckResult referenceSearch(const QString &entry, const CallList &log, const MasterList &master, const CallCheckOptions &o)
{
    CallCheckResult r;
    int full = 0, n1 = 0;
    // Matches every call containing the entry. Like wildcards in the entry itself stay active.
    const QString pattern = u'*' + entry + u'*';
    // A lambda, so that the overflow can leave the log loop, and with it the log's n+1 search,
    // with a single return.
    [&] {
        for (int i = 0; i < log.count(); ++i) {
            const QString &call = log.call(i);
            const CheckColour colour = o.contestMode != 100 && containsBandMarker(log.bands(i), o.band) ? CheckColour::Dupe
                                                                                                       : CheckColour::Worked;
            if (o.fullSearch && wildcardMatch(call, pattern)) {
                if (call == entry)
                    r.full.writeAtFront(call, colour, true);
                else
                    r.full.write(call, colour);
                // The call that passes the limit is still written, and the overflow marker comes
                // after it.
                if (++full > o.searchLimit) {
                    r.full.writeOverflow();
                    return;
                }
            }
            // Only entries of more than three characters. Replacing one of the first six positions
            // with '?' gives, for DL1ABCDE, ?L1ABCDE up to DL1AB?DE; without '*' these match only
            // calls of the same length.
            if (entry.size() > 3 && n1 <= o.searchLimit && o.n1Search) {
                bool match = false;
                for (qsizetype p = 1; p <= std::min<qsizetype>(6, entry.size()); ++p) {
                    QString q = entry;
                    q[p - 1] = u'?';
                    match = match || wildcardMatch(call, q);
                }
                // The test searches the shown text, so a call already contained in it is not
                // written twice.
                if (match && !r.n1.text().contains(call)) {
                    r.n1.write(call, colour);
                    if (++n1 > o.searchLimit)
                        r.n1.writeOverflow();
                }
            }
        }
    }();
    for (const QString &line : master.lines()) {
        if (!o.fullSearch || !wildcardMatch(line, pattern))
            continue;
        // A master line already within the shown text is not repeated. If it is the exact entry
        // and not yet shown as a whole word, compared case-insensitively, it is moved to the front
        // once.
        if (r.full.text().contains(line)) {
            if (line == entry && !(u' ' + r.full.text()).contains(u' ' + entry + u' ', Qt::CaseInsensitive)) {
                r.full.writeAtFront(line, CheckColour::Master, true);
                ++full;
            }
            continue;
        }
        r.full.write(line, CheckColour::Master, line == entry);
        if (++full > o.searchLimit) {
            r.full.writeOverflow();
            return r;
        }
    }
    // The master's n+1 search takes entries of 3 to 10 characters, tries every position, and looks
    // only at lines of the same length.
    if (entry.size() >= 3 && entry.size() <= 10)
        for (const QString &line : master.lines()) {
            if (line.size() != entry.size() || n1 > o.searchLimit || !o.n1Search)
                continue;
            bool match = false;
            for (qsizetype p = 1; p <= entry.size(); ++p) {
                QString q = entry;
                q[p - 1] = u'?';
                match = match || wildcardMatch(line, q);
            }
            if (match && !r.n1.text().contains(line)) {
                r.n1.write(line, CheckColour::Master);
                if (++n1 > o.searchLimit)
                    r.n1.writeOverflow();
            }
        }
    return r;
}

TEST(CallCheck, IndexedSearchesAgreeWithTheRulesOnRealCalls)
{
    if (!QFile::exists(hostsim::kDebianMasterScp))
        GTEST_SKIP() << "hamradio-files is not installed";
    MasterList master;
    ASSERT_TRUE(master.load(hostsim::kDebianMasterScp));
    QList<QByteArray> calls, bands;
    for (std::size_t i = 0; i < 3000; ++i) {
        // Stepping by 29 modulo the list size samples 3000 calls spread over the list. Every third
        // call gets "40M 20M", so both dupes and worked calls appear.
        calls << master.lines()[i * 29 % master.lines().size()].toLatin1();
        bands << (i % 3 ? "20M" : "40M 20M");
    }
    Lists l(calls, bands, "");
    CallCheckOptions o = options(true);
    // A small limit makes overflow markers appear often enough to be compared.
    o.searchLimit = 20;
    int compared = 0;
    for (std::size_t i = 0; i < master.lines().size(); i += 1777) {
        const QString &call = master.lines()[i];
        // Entries are the call's prefixes of even length, each searched with and without the full
        // search.
        for (qsizetype n = 2; n <= call.size(); n += 2) {
            const QString entry = call.left(n);
            for (const bool full : {true, false}) {
                o.fullSearch = full;
                const CallCheckResult got = searchCall(entry, l.log, master, o);
                const CallCheckResult want = referenceSearch(entry, l.log, master, o);
                ASSERT_EQ(got.full.entries(), want.full.entries()) << entry.toStdString();
                ASSERT_EQ(got.n1.entries(), want.n1.entries()) << entry.toStdString();
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 100);
}

} // namespace
