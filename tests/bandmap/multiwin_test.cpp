// The multiplier window's pass over the multiplier spot file, without a
// window: ageing, dupes, the contest's rule, counts, filters and the list.
#include "sidecar/bandmap/multiwin.h"
#include "tests/harness/harness.h"

#include <gtest/gtest.h>

#include <map>

using namespace tev;
using namespace tev::multiwin;

namespace {

// A value of the multiplier file as the cluster stores it: its colour code,
// the "DX de" line cut to 68 columns, the host's time and "Z".
QString stored(const char *call, double kHz, int hour, int minute, const char *code = "\\9")
{
    const QString line = testing_support::dxDeLine("DL1XYZ", kHz, call, "CQ", hour, minute);
    return (QLatin1String(code) + line).leftJustified(70, u' ', true)
        + QStringLiteral("%1%2Z").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0'));
}

// The station: which calls are needed, which the contest lets count, which are dupes.
struct Station {
    std::map<QString, Verdict> verdicts;   // by call; missing: counts, not needed
    std::map<QString, QString> dupeOn;      // call -> band it was worked on
    int evaluated = 0;
    Judge judge()
    {
        return {[this](const QString &call, const QString &band) {
                    const auto it = dupeOn.find(call);
                    return it != dupeOn.end() && it->second == band ? 3 : 1;
                },
                [this](const QString &call, const QString &) {
                    ++evaluated;
                    const auto it = verdicts.find(call);
                    return it == verdicts.end() ? Verdict{} : it->second;
                }};
    }
};

PassSettings at(int hour, int minute)
{
    PassSettings s;
    s.now = hour * 60 + minute;
    return s;
}

TEST(MultiWinPass, ListsCountsAndFilters)
{
    Station st;
    st.verdicts[QStringLiteral("DL9MUL")] = {true, true};
    st.verdicts[QStringLiteral("K1CW")] = {true, true};
    st.verdicts[QStringLiteral("G0TWELVE")] = {true, true};
    const std::vector<QString> values{
        stored("DL9MUL", 21260.0, 12, 30),            // needed, 15 m SSB
        stored("W1ABC", 14200.0, 12, 31, "\\0"),      // other, 20 m SSB
        QString(),                                    // an empty key
        stored("G0TWELVE", 24900.0, 12, 32),          // 12 m: no row
        stored("K1CW", 7010.0, 12, 33),               // needed, 40 m CW
        stored("ja1low", 3510.0, 12, 34, "\\0"),      // a node's lower case
    };
    PassSettings s = at(12, 40);
    Pass p = Spots_verarbeiten(values, s, st.judge());
    EXPECT_EQ(p.lines, (std::vector<QString>{QStringLiteral("\\9 21260.0 DL9MUL"), QStringLiteral("\\0 14200.0 W1ABC"),
                                             QStringLiteral("\\9  7010.0 K1CW"), QStringLiteral("\\0  3510.0 ja1low")}));
    EXPECT_EQ(p.counts.multi, (std::array<int, 6>{0, 1, 0, 1, 0, 0}));
    EXPECT_EQ(p.counts.other, (std::array<int, 6>{0, 0, 1, 0, 1, 0}));
    EXPECT_TRUE(p.cleared.empty());

    // CW off: the needed multiplier on CW is still counted, no longer listed;
    // 40 m's multiplier box off hides it too; the others stay.
    s.boxes.cw = false;
    p = Spots_verarbeiten(values, s, st.judge());
    EXPECT_EQ(p.counts.multi[3], 1);
    EXPECT_EQ(p.lines.size(), 2u);
    s.boxes.cw = true;
    s.boxes.multi[1] = false;   // 15 m
    s.boxes.other[2] = false;   // 20 m
    p = Spots_verarbeiten(values, s, st.judge());
    EXPECT_EQ(p.lines, (std::vector<QString>{QStringLiteral("\\9  7010.0 K1CW"), QStringLiteral("\\0  3510.0 ja1low")}));
    EXPECT_EQ(p.counts.multi[1], 1);

    // A spot the contest's rule refuses is neither listed nor counted.
    st.verdicts[QStringLiteral("K1CW")] = {false, true};
    p = Spots_verarbeiten(values, at(12, 40), st.judge());
    EXPECT_EQ(p.counts.multi[3], 0);
    EXPECT_EQ(p.lines.size(), 3u);
}

TEST(MultiWinPass, AgeingAndDupes)
{
    Station st;
    st.dupeOn[QStringLiteral("W1ABC")] = QStringLiteral("20");
    const std::vector<QString> values{
        stored("OLD1", 14010.0, 11, 30),    // 70 minutes: gone
        stored("FRESH", 14011.0, 12, 0),    // 40 minutes
        stored("W1ABC", 14012.0, 12, 1),   // worked on 20 m since
        stored("SKEW", 14013.0, 12, 45),    // five minutes ahead: clock skew, stays
        QStringLiteral("\\9 garbage without columns"),
        stored("NIGHT", 14014.0, 23, 50),   // before midnight, 50 minutes ago at 00:40
    };
    Pass p = Spots_verarbeiten(values, at(12, 40), st.judge());
    ASSERT_EQ(p.cleared.size(), 2u);
    EXPECT_EQ(p.cleared[0], std::pair(QStringLiteral("1"), values[0]));   // the key and the value seen
    EXPECT_EQ(p.cleared[1].first, u"6");
    EXPECT_EQ(p.lines.size(), 3u);   // the dupe only goes when the log changed; the garbage is not listed, not cleared
    PassSettings changed = at(12, 40);
    changed.logChanged = true;
    p = Spots_verarbeiten(values, changed, st.judge());
    ASSERT_EQ(p.cleared.size(), 3u);
    EXPECT_EQ(p.cleared[1].first, u"3");
    EXPECT_FALSE(QStringList(p.lines.begin(), p.lines.end()).join(u'|').contains(u"W1ABC"));

    p = Spots_verarbeiten(values, at(0, 40), st.judge());
    EXPECT_FALSE(std::any_of(p.cleared.begin(), p.cleared.end(), [](const auto &c) { return c.first == u"6"; }));

    // Without a valid time of the host nothing ages.
    PassSettings noClock;
    noClock.timeLimit = 10;
    p = Spots_verarbeiten(values, noClock, st.judge());
    EXPECT_TRUE(p.cleared.empty());
}

TEST(MultiWinContestRule, ByContestMode)
{
    struct Case {
        int mode;
        const char *sum, *dxcc, *continent;
        bool counts;
    };
    const Case cases[] = {
        {1, "", "DL", "EU", true},
        {102, ",DL,OE,HB,", "OE", "EU", true},
        {104, ",dl,oe,", "DL", "EU", true},    // without regard to case
        {144, ",DL,OE,", "K", "NA", false},
        {102, ",DLX,", "DL", "EU", false},     // whole entries only
        {103, ",DL,OE,", "OE", "EU", false},   // the list names those that do not count
        {105, ",DL,OE,", "K", "NA", true},
        {116, "", "JA", "AS", true},
        {116, "", "DL", "EU", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + c.dxcc);
        SpotValues v;
        v.DXCC = QLatin1String(c.dxcc);
        v.Kontinent = QLatin1String(c.continent);
        EXPECT_EQ(ContestAbhaengig_SpotPruefen(c.mode, QString::fromLatin1(c.sum), v), c.counts);
    }
}

TEST(MultiWinClick, WhatALineHandsOn)
{
    const Selection s = selectionOf(u"\\9  7010.0 K1CW");
    EXPECT_EQ(s.call, u"K1CW");
    EXPECT_EQ(s.frequency, u"7010.0");
    EXPECT_EQ(s.band, u"40");
    struct Case {
        const char *frequency, *band, *host, *tune;
    };
    const Case cases[] = {
        {"14025.0", "20", "14025.0", "14.0250"},
        {"7010.5", "40", "07010.5", "07.0105"},
        {"1825.0", "160", "01825.0", "01.8250"},
        {"28495.9", "10", "28495.9", "28.4959"},
        {"7010", "40", "07010", ""},   // four characters: nothing to tune
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.frequency);
        EXPECT_EQ(spotFrequency(QString::fromLatin1(c.frequency), QString::fromLatin1(c.band)), QLatin1String(c.host));
        EXPECT_EQ(tuneText(QString::fromLatin1(c.frequency), QString::fromLatin1(c.band)), QLatin1String(c.tune));
    }
    EXPECT_TRUE(sameSpot(stored("K1CW", 7010.0, 12, 33), u"K1CW", u"7010.0"));
    EXPECT_FALSE(sameSpot(stored("K1CW", 7010.0, 12, 33), u"K1CW", u"7011.0"));
    EXPECT_FALSE(sameSpot(QString(), u"", u""));
}

} // namespace
