// PR_Line_Process and its steps on a station with a small country table and a log.
#include "common/ui/colourlist.h"
#include "sidecar/callsign/countrytable.h"
#include "sidecar/cluster/spotprocessing.h"
#include "sidecar/spots/spotfiles.h"
#include "sidecar/station/station.h"
#include "tests/cluster/contest_station.h"
#include "tests/harness/harness.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace tev;
using namespace tev::cluster;
using namespace testing_support;

namespace {

struct Cluster : ContestStation {
    SpotProcessor processor{station};
    QList<QPair<int, QString>> listed;
    QStringList tones;

    explicit Cluster(const char *method = "DXCC", int contest = 1) : ContestStation(method, contest)
    {
        processor.listAppend = [this](int source, const QString &line) { listed.append({source, line}); };
        processor.playTone = [this](const QString &file) { tones << file; };
    }
    QString slot(const char *band, int n)
    {
        return folder.profile().readFile(spots::bandFile(QString::fromLatin1(band)), QString::fromLatin1(band), QString::number(n), u"");
    }
    QString multi(int n) { return folder.profile().readFile(spots::kMultiplierFile, u"SPOT", QString::number(n), u""); }
};

TEST(SpotRules, BandsModesAndNames)
{
    struct Case { double kHz; const char *band, *mode; };
    for (const Case &c : {Case{5357, "20", "SSB"}, Case{1838, "160", "SSB"}, Case{1835, "160", "CW"}, Case{3550, "80", "CW"},
                          Case{3700, "80", "SSB"}, Case{14025.4, "20", "CW"}, Case{14121.5, "20", "SSB"}, Case{14120.5, "20", "CW"}, Case{144100, "2", "CW"}}) {
        const BandMode bm = filterBandMode(c.kHz);
        EXPECT_EQ(bm.band, QLatin1String(c.band)) << c.kHz;
        EXPECT_EQ(bm.mode, QLatin1String(c.mode)) << c.kHz;
    }
    EXPECT_EQ(contestBandName(u"2"), u"02m");
    EXPECT_EQ(contestBandName(u"70"), u"70cm");
    EXPECT_EQ(contestBandName(u"160"), u"160m");
    EXPECT_TRUE(isDxDeLine(u"dx de W3LPL:"));
    EXPECT_FALSE(isDxDeLine(u"DX  de"));
    EXPECT_TRUE(isShowDxLine(u" 14025.0  K1ABC       12-Dec-2026 1234Z  CW                 <W3LPL>"));
    EXPECT_FALSE(isShowDxLine(u"login: "));
    const QString converted = showDxAsDxDe(u" 14025.0  K1ABC       12-Dec-2026 1234Z  CW 25 dB");
    EXPECT_EQ(converted.left(13), u"DX de SHOWDX:");
    EXPECT_DOUBLE_EQ(spots::frequency(converted), 14025.0);
    EXPECT_EQ(spots::dxCall(converted), u"K1ABC");
    EXPECT_EQ(converted.mid(70, 5), u"1234Z");
    EXPECT_EQ(utcStamp(u"12:40"), u"1240");
}

// Lines as real nodes send them: spotters too long for their column, and
// DXSpider's SHOW/DX listing, read by their fields.
TEST(SpotRules, RealNodeLayouts)
{
    struct Case { const char *line; double kHz; const char *call, *spotter, *time; };
    const Case cases[] = {
        {"DX de EA8/DF4UE-#: 14025.0  K1ABC        CW 20 dB 25 WPM CQ             1201Z", 14025.0, "K1ABC", "EA8/DF4U", "1201Z"},
        {"DX de IK4VET-1-#:  7025.5  DL1ABC       CW 12 dB 18 WPM CQ             1202Z", 7025.5, "DL1ABC", "IK4VET-1", "1202Z"},
        {"DX de 3V/KF5EYY-#:21074.0  JA1XYZ       FT8 -12 dB                     1203Z", 21074.0, "JA1XYZ", "3V/KF5EY", "1203Z"},
        {"DX de W3LPL:     14025.0  K1ABC        CW 20 dB                       1234Z", 14025.0, "K1ABC", "W3LPL", "1234Z"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const QString fixed = dxDeInColumns(QString::fromLatin1(c.line));
        EXPECT_DOUBLE_EQ(spots::frequency(fixed), c.kHz);
        EXPECT_EQ(spots::dxCall(fixed), QLatin1String(c.call));
        EXPECT_EQ(spotterCall(fixed), QLatin1String(c.spotter));
        EXPECT_EQ(fixed.mid(70, 5), QLatin1String(c.time));
        EXPECT_EQ(fixed.size(), 75);
    }
    const QString standard = testing_support::dxDeLine("W3LPL", 14025.0, "K1ABC", "CW", 12, 34);
    EXPECT_EQ(dxDeInColumns(standard), standard);   // in its columns: as it is

    // DXSpider's listing: the frequency's tenths and the comment's first letter stay.
    const QString listing = QStringLiteral("  14025.0  K1ABC       13-Dec-2026 1201Z CW 20 dB 25 WPM CQ          <DL1ABC>");
    ASSERT_TRUE(isShowDxLine(listing));
    const QString converted = showDxAsDxDe(listing);
    EXPECT_EQ(spots::SpotLine(converted).frequencyText(), u"14025.0");
    EXPECT_EQ(spots::SpotLine(converted).comment(), u"CW 20 dB 25 WPM CQ");
    EXPECT_EQ(converted.mid(70, 5), u"1201Z");
    for (const char *text : {"7040 is busy with a net tonight", "14025 K1ABC worked 13-Dec", "2 spots shown", "12-Dec-2026"})
        EXPECT_FALSE(isShowDxLine(QString::fromLatin1(text))) << text;
}

// A node's backslashes are text: "\F" in a comment hides nothing, "\9"
// fakes no multiplier colour, and a click hands the host the line as sent.
TEST(SpotRules, NodeTextIsNoMarkup)
{
    Cluster c;
    const QString sent = dxde("DL1XYZ", 14025.0, "W1NEW", "\\F hidden \\9 fake");
    c.processor.PR_Line_Process(sent, -1, Telnet);
    c.processor.PR_Line_Process(QStringLiteral("\\9 text from the node"), 0, Telnet);
    ASSERT_EQ(c.listed.size(), 2);
    for (const auto &[source, listed] : c.listed) {
        const QList<ColouredRun> runs = colourRuns(listed);
        QString text;
        for (const ColouredRun &r : runs)
            text += r.text;
        EXPECT_TRUE(text.contains(u"\\9")) << listed.toStdString();
        EXPECT_LE(runs.size(), 2) << listed.toStdString();   // at most our own code
    }
    EXPECT_EQ(selectedSpotLine(c.listed[0].second), sent);
    EXPECT_EQ(selectedSpotLine(c.listed[1].second), u"\\9 text from the node");
}

TEST(SpotRules, ListsKeepTheirMemory)
{
    ColourList list;
    for (int i = 0; i < 3000; ++i)
        list.addItem(QString(4096, u'x'));
    qsizetype characters = 0;
    for (const QString &l : list.lines())
        characters += l.size();
    EXPECT_LE(characters, ColourList::kMaxCharacters);
    EXPECT_GT(list.lines().size(), 100);
}

// What a click on a listed line hands the host.
TEST(SpotRules, TheClickedLine)
{
    const QString showDx = QStringLiteral(" 14025.0  K1ABC       12-Dec-2026 1234Z  CW 25 dB");
    const QString dxDe = testing_support::dxDeLine("W3LPL", 14025.0, "K1ABC", "CW", 12, 34);
    struct Case { const char *name; QString listed, handed; };
    const Case cases[] = {
        {"a coloured DX de line loses its code", QStringLiteral("\\2") + dxDe, dxDe},
        {"a plain line stays", dxDe, dxDe},
        {"a SHOW/DX line becomes a DX de line", QStringLiteral("\\0") + showDx, showDxAsDxDe(showDx)},
        {"text stays text", QStringLiteral("\\0login: "), QStringLiteral("login: ")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(selectedSpotLine(c.listed), c.handed);
    }
    EXPECT_TRUE(selectedSpotLine(QStringLiteral("\\0") + showDx).startsWith(u"DX de SHOWDX:"));
}

TEST(LineProcess, TheRoadOfASpot)
{
    Cluster c;
    // New, worked on another band, dupe; spotters from Europe.
    c.processor.PR_Line_Process(dxde("DL1XYZ", 14025.0, "W1NEW"), -1, Telnet);
    c.processor.PR_Line_Process(dxde("DA0HQ", 14030.0, "W1OTH"), -1, Telnet);
    c.processor.PR_Line_Process(dxde("DL2ABC", 14035.0, "W1DUP"), -1, Telnet);
    ASSERT_EQ(c.listed.size(), 3);
    EXPECT_TRUE(c.listed[0].second.startsWith(u"\\0DX de DL1XYZ")) << c.listed[0].second.toStdString();
    EXPECT_TRUE(c.listed[1].second.startsWith(u"\\2DX de DA0HQ"));
    EXPECT_TRUE(c.listed[2].second.startsWith(u"\\CDX de DL2ABC"));
    EXPECT_EQ(c.listed[0].first, int(Telnet));
    // All three are in the band file, stamped with the host's time.
    EXPECT_EQ(spots::dxCall(c.slot("20", 1)), u"W1NEW");
    EXPECT_EQ(c.slot("20", 1).size(), 75);
    EXPECT_EQ(c.slot("20", 1).mid(70), u"1240Z");
    EXPECT_EQ(spots::dxCall(c.slot("20", 3)), u"W1DUP");
    // Not needed (K worked on 20 m): no suffix, but in the multiplier file; the dupe never.
    EXPECT_EQ(spots::dxCall(c.multi(1).mid(2)), u"W1OTH");
    EXPECT_EQ(spots::dxCall(c.multi(2).mid(2)), u"W1NEW");
    EXPECT_TRUE(c.multi(3).isEmpty());
}

TEST(LineProcess, NeededMultiplier)
{
    Cluster c;
    c.processor.PR_Line_Process(dxde("DL1XYZ", 21025.0, "W1NEW"), -1, Telnet);   // K not worked on 15 m
    ASSERT_EQ(c.listed.size(), 1);
    EXPECT_TRUE(c.listed[0].second.startsWith(u"\\9DX de DL1XYZ")) << c.listed[0].second.toStdString();
    EXPECT_TRUE(c.listed[0].second.endsWith(u" \\0*D"));
    EXPECT_EQ(c.folder.read(QStringLiteral("PR-TNC"), QStringLiteral("LAST-TELNET-MULTI")), c.listed[0].second.mid(2));
    EXPECT_TRUE(c.multi(1).startsWith(u"\\9DX de DL1XYZ"));
    EXPECT_EQ(c.multi(1).size(), 75);   // the suffix is cut off by the stored layout
    // A node's overlong line: TEVLOG.INI gets the spot's columns and the marker.
    c.listed.clear();
    c.processor.PR_Line_Process(dxde("DL1XYZ", 28025.0, "W1LONG") + QString(4000, u'x'), -1, Telnet);
    ASSERT_EQ(c.listed.size(), 1);
    EXPECT_EQ(c.folder.read(QStringLiteral("PR-TNC"), QStringLiteral("LAST-TELNET-MULTI")),
              dxde("DL1XYZ", 28025.0, "W1LONG") + QStringLiteral(" \\0*D"));

    // A node that sends calls in lower case: the same country, the same log.
    c.listed.clear();
    c.processor.PR_Line_Process(dxde("DL1XYZ", 14032.0, "w1low"), -1, Telnet);   // K: worked on 20 m
    c.processor.PR_Line_Process(dxde("DL1XYZ", 14030.0, "w1dup"), -1, Telnet);
    ASSERT_EQ(c.listed.size(), 2);
    EXPECT_TRUE(c.listed[0].second.startsWith(u"\\0")) << c.listed[0].second.toStdString();   // new, no multiplier
    EXPECT_TRUE(c.listed[1].second.startsWith(u"\\C")) << c.listed[1].second.toStdString();   // a dupe
}

TEST(LineProcess, FiltersAndOrigins)
{
    Cluster c;
    c.processor.filters.all = false;
    c.processor.filters.cw = true;
    c.processor.filters.bands = {{QStringLiteral("20"), true}, {QStringLiteral("40"), false}};
    c.processor.filters.dxTone = 1;
    c.processor.filters.dxSound = QStringLiteral("spot.wav");
    c.processor.filters.selectedTab = Telnet;
    c.processor.PR_Line_Process(dxde("DL1XYZ", 14025.0, "W1NEW"), -1, Telnet);   // 20 m CW: listed, a tone
    c.processor.PR_Line_Process(dxde("DL1XYZ", 14200.0, "W2NEW"), -1, Telnet);   // SSB box off
    c.processor.PR_Line_Process(dxde("DL1XYZ", 7025.0, "W3NEW"), -1, Telnet);    // 40 m box off
    c.processor.PR_Line_Process(QStringLiteral("login: "), -1, Telnet);          // not a spot
    c.processor.PR_Line_Process(QStringLiteral("Connect: local"), 0, Telnet);    // an echo passes
    ASSERT_EQ(c.listed.size(), 2);
    EXPECT_EQ(c.tones, QStringList{QStringLiteral("spot.wav")});
    EXPECT_EQ(spots::dxCall(c.slot("20", 2)), u"W2NEW");   // stored all the same
    EXPECT_EQ(spots::dxCall(c.slot("40", 1)), u"W3NEW");

    // A spotter from a continent that is not wanted: dropped completely.
    c.listed.clear();
    c.processor.filters.all = true;
    c.processor.filters.na = false;
    c.processor.PR_Line_Process(dxde("W3LPL", 14040.0, "DL9DROP"), -1, Telnet);
    EXPECT_TRUE(c.listed.isEmpty());
    EXPECT_NE(spots::dxCall(c.slot("20", 3)), u"DL9DROP");
    c.processor.filters.eu = false;   // the own country still counts
    c.processor.PR_Line_Process(dxde("DL1XYZ", 14045.0, "W4KEEP"), -1, Telnet);
    EXPECT_EQ(c.listed.size(), 1);
    c.processor.filters.ownDxcc = false;
    c.processor.PR_Line_Process(dxde("XX9XX", 14046.0, "W5UNK"), -1, Telnet);   // unknown continent
    EXPECT_EQ(c.listed.size(), 1);

    // 5357 kHz: no band to store in.
    c.processor.filters.eu = true;
    c.processor.PR_Line_Process(dxde("DL1XYZ", 5357.0, "W6SIXTY"), -1, Telnet);
    for (const char *band : spots::kBands)
        EXPECT_NE(spots::dxCall(c.slot(band, 1)), u"W6SIXTY");
}

TEST(LineProcess, ContestRulesAndTheMultiplierList)
{
    Cluster c("DXCC", 119);
    c.processor.PR_Line_Process(dxde("DL1XYZ", 21025.0, "DA1EU"), -1, Telnet);   // Europe to Europe in 119
    EXPECT_TRUE(c.multi(1).isEmpty());
    c.processor.PR_Line_Process(dxde("DL1XYZ", 21030.0, "W1NEW"), -1, Telnet);
    EXPECT_EQ(spots::dxCall(c.multi(1).mid(2)), u"W1NEW");

    // The list: newest first, one line per call and per frequency, at most 100.
    Cluster d;
    for (int i = 0; i < 120; ++i)
        d.processor.PRSpotMulti_in_MultiFile_schreiben(QStringLiteral("\\0") + dxde("DL1XYZ", 14000 + i, qPrintable(QStringLiteral("W%1AB").arg(i))));
    EXPECT_EQ(spots::dxCall(d.multi(1).mid(2)), u"W119AB");
    EXPECT_EQ(spots::dxCall(d.multi(2).mid(2)), u"W118AB");
    EXPECT_FALSE(d.multi(100).isEmpty());
    d.processor.PRSpotMulti_in_MultiFile_schreiben(QStringLiteral("\\0") + dxde("DL1XYZ", 14300, "W118AB"));
    EXPECT_EQ(spots::dxCall(d.multi(1).mid(2)), u"W118AB");
    for (int k = 2; k <= 100; ++k)
        ASSERT_NE(spots::dxCall(d.multi(k).mid(2)), u"W118AB") << k;
    // The host empties the list meanwhile: the next multiplier starts from the file, not from what we wrote last.
    tev::Profile::flush();
    QFile emptied(d.folder.file(QStringLiteral("Temp/multiwindow.ini")));
    ASSERT_TRUE(emptied.open(QIODevice::WriteOnly | QIODevice::Truncate));
    emptied.write("[SPOT]\r\n1=\\0DX de DL1XYZ:    14001.0  K1HOST       CW                             1200Z\r\n");
    emptied.close();
    tev::Profile::newPass();
    d.processor.PRSpotMulti_in_MultiFile_schreiben(QStringLiteral("\\0") + dxde("DL1XYZ", 14310, "W999AB"));
    EXPECT_EQ(spots::dxCall(d.multi(1).mid(2)), u"W999AB");
    EXPECT_EQ(spots::dxCall(d.multi(2).mid(2)), u"K1HOST");
    EXPECT_TRUE(d.multi(3).isEmpty());

    // A short "DX de" line is padded so its time stands in 71-75.
    d.processor.PR_Line_Process(QStringLiteral("DX de DL1XYZ:    14010.0  K9SHORT"), -1, Telnet);
    QString stored;
    for (int slot = 1; slot <= 350 && stored.isEmpty(); ++slot)
        if (spots::dxCall(d.slot("20", slot)) == u"K9SHORT")
            stored = d.slot("20", slot);
    ASSERT_FALSE(stored.isEmpty());
    EXPECT_EQ(stored.mid(70), u"1240Z");
}

} // namespace
