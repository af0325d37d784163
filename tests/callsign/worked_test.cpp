// The host's log and worked files: log fields, the call list, the worked
// status and the five needed-multiplier tests.
#include "common/errors.h"
#include "common/logfile.h"
#include "common/messagebox.h"
#include "common/profile.h"
#include "sidecar/callsign/multipliers.h"
#include "sidecar/callsign/worked.h"
#include "sidecar/station/station.h"
#include "tests/harness/harness.h"
#include "tools/hostsim/ctyimport.h"
#include "tools/hostsim/logrebuild.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

using namespace tev;
using testing_support::TempStation;

namespace {

// Replaces any earlier content. If the open fails, gtest records a fatal failure and returns from
// this helper only.
void putText(const QString &path, const QByteArray &text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// Sets the access and modification times to the same second count. The reload checks in
// CallList.WorkedStatusAndReload depend on these times.
void setTime(const QString &path, time_t when)
{
    struct utimbuf times{when, when};
    ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0);
}

// LogBase strips a lower-case ".log" only, and returns an empty string for any name that contains
// a path separator.
TEST(LogFile, LogBaseAndFields)
{
    EXPECT_EQ(LogBase(u"CQWW2026.log"), u"CQWW2026");
    EXPECT_EQ(LogBase(u"CQWW2026.LOG"), u"CQWW2026.LOG");   // the test is case-sensitive
    EXPECT_EQ(LogBase(u"contest"), u"contest");
    EXPECT_EQ(LogBase(u"../../etc/passwd.log"), u"");        // only a bare name names files
    EXPECT_EQ(LogBase(u"sub/x.log"), u"");

    // Builds a 300-space fixed-column line. put takes 1-based columns, as the host's layout counts
    // them, so column 7 is index 6.
    QString line(300, u' ');
    auto put = [&](int column, const QString &text) { line.replace(column - 1, text.size(), text); };
    put(1, QStringLiteral("   12"));
    put(7, QStringLiteral("DL1ABC"));
    put(26, QStringLiteral("05.03.2007"));
    put(37, QStringLiteral("   12:34"));
    put(46, QStringLiteral(" 20"));
    put(69, QStringLiteral("EU"));
    put(119, QStringLiteral("DL"));
    put(186, QStringLiteral("    14025.50"));
    put(223, QStringLiteral("USB"));
    put(272, QStringLiteral("a comment"));
    // The callsign and the comment keep their full field width with trailing spaces, and continent
    // and country prefix keep theirs too. Number, date, time and band come back trimmed. The
    // frequency loses its fraction, the mode USB reads as SSB, and the locator is empty here.
    struct Case { LogField field; QString expected; };
    const Case cases[] = {
        {LogField::QsoNumber, QStringLiteral("12")},
        {LogField::Callsign, QStringLiteral("DL1ABC            ")},   // trailing characters stay
        {LogField::Date, QStringLiteral("05.03.2007")},
        {LogField::Time, QStringLiteral("12:34")},
        {LogField::Band, QStringLiteral("20")},
        {LogField::Continent, QStringLiteral("EU   ")},
        {LogField::CountryPrefix, QStringLiteral("DL     ")},
        {LogField::Frequency, QStringLiteral("14025")},
        {LogField::Mode, QStringLiteral("SSB")},
        {LogField::Comment, QStringLiteral("a comment           ")},
        {LogField::Locator, QString()},
    };
    // The field's number is streamed out, so a failure names the case.
    for (const Case &c : cases)
        EXPECT_EQ(logField(line, c.field), c.expected) << int(c.field);

    // The frequency's fraction rule, and lines shorter than their fields.
    struct FreqCase { const char *text, *expected; };
    // Each frequency starts at column 186. As the expected values show, the text before the last
    // dot is kept: "1.2.34" gives "1.2" and ".5" gives nothing.
    for (const FreqCase &f : {FreqCase{"14025.5", "14025"}, FreqCase{"14025.50", "14025"}, FreqCase{"14025", "14025"},
                              FreqCase{"1.2.34", "1.2"}, FreqCase{"", ""}, FreqCase{".5", ""}}) {
        QString l(185, u' ');
        l += QLatin1String(f.text);
        EXPECT_EQ(logField(l, LogField::Frequency), QLatin1String(f.expected)) << f.text;
    }
    // A line shorter than a field gives whatever part is there, so the callsign reads "DL1". A
    // field that starts past the end gives an empty string.
    EXPECT_EQ(logField(u"   12 DL1", LogField::Callsign), u"DL1");
    EXPECT_EQ(logField(u"   12 DL1", LogField::Comment), u"");
    EXPECT_EQ(logField(u"", LogField::QsoNumber), u"");
    EXPECT_TRUE(logLineDeleted(u"   12 DL1ABC *DELETED*"));
}

// The patterns follow the Visual Basic Like operator and are case-sensitive: * matches any run, ?
// one character, # one digit, [..] a set and [!..] its complement. An unclosed "[" never matches.
TEST(Wildcards, TheLikeOperator)
{
    struct Case { const char *text, *pattern; bool match; };
    const Case cases[] = {
        {"DL1ABC", "DL1ABC", true}, {"DL1ABC", "dl1abc", false}, {"DL1ABC", "DL*", true},
        {"DL1ABC", "*ABC", true},   {"DL1ABC", "D?1ABC", true},  {"DL1ABC", "DL#ABC", true},
        {"DLXABC", "DL#ABC", false}, {"DL1ABC", "DL[0-3]ABC", true}, {"DL5ABC", "DL[0-3]ABC", false},
        {"DL5ABC", "DL[!0-3]ABC", true}, {"DL1ABC", "*", true}, {"", "*", true}, {"", "?", false},
        {"DL1ABC", "D*1*C", true}, {"DL1ABC", "D*X*", false}, {"DL1ABC", "DL1AB", false}, {"AB", "A[", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(wildcardMatch(QString::fromLatin1(c.text), QString::fromLatin1(c.pattern)), c.match) << c.text << " " << c.pattern;
    // The band is searched as plain text in the band line, so "2" is found in "12M", and an empty
    // line holds no band.
    EXPECT_TRUE(containsBandMarker(u"40M 20M", u"20"));
    EXPECT_FALSE(containsBandMarker(u"40M", u"20"));
    EXPECT_TRUE(containsBandMarker(u"12M", u"2"));   // the substring test of the host
    EXPECT_FALSE(containsBandMarker(u"XXX", u"20"));
    EXPECT_FALSE(containsBandMarker(u"", u"20"));
}

TEST(CallList, WorkedStatusAndReload)
{
    TempStation folder(false);
    Station station(folder.folders(), folder.profile());
    station.host.logFile = QStringLiteral("TEST.log");
    const QString cal = station.folders.TempPath + QStringLiteral("TEST.cal");
    const QString ban = station.folders.TempPath + QStringLiteral("TEST.ban");

    // Message boxes are recorded instead of shown, so clearing them makes the counts below start
    // at zero.
    clearRecordedBoxes();
    // With no .cal file, one box reports the failed load and the status is 0, the value used while
    // no list is loaded.
    Call_Files_Load(station);
    EXPECT_FALSE(station.workedCalls.loaded());
    EXPECT_EQ(Call_Worked_Status(station, u"DL1ABC", u"20"), 0);
    ASSERT_EQ(recordedBoxes().size(), 1);
    EXPECT_TRUE(recordedBoxes()[0].startsWith(u"Load Call-File: Load file ")) << recordedBoxes()[0].toStdString();
    Call_Files_Load(station);   // unchanged: no second box, and the (empty) list counts as loaded
    EXPECT_EQ(recordedBoxes().size(), 1);
    EXPECT_EQ(Call_Worked_Status(station, u"DL1ABC", u"20"), 0);

    // The call file holds DL1ABC twice but there is no band file yet, so the box names the band
    // file and the list stays unloaded.
    putText(cal, "DL1ABC\r\nW1AW\r\nJA1XYZ\r\nDL1ABC\r\nK1ABC\r\n");
    setTime(cal, 1000000);
    Call_Files_Load(station);
    EXPECT_TRUE(recordedBoxes().last().startsWith(u"Load BandLogCall-File: Load file "));
    EXPECT_FALSE(station.workedCalls.loaded());

    putText(ban, "40M 20M\r\n12M\r\n80M\r\n");   // shorter than the call file
    // A new call-file time, now that both files exist, makes the load read them.
    setTime(cal, 2000000);
    Call_Files_Load(station);
    ASSERT_TRUE(station.workedCalls.loaded());
    struct Case { const char *pattern, *band; int status; };
    // Status 3 means worked on this band, 2 worked only on others and 1 not in the list. Patterns
    // are matched case-sensitively, and the first matching call decides. "DL1*" finds DL1ABC on 20
    // and gives 3; "?1AW" finds W1AW, whose "12M" line holds no "40", and gives 2.
    const Case cases[] = {
        {"DL1ABC", "20", 3}, {"DL1ABC", "40", 3}, {"DL1ABC", "15", 2},   // the first DL1ABC line decides
        {"W1AW", "2", 3},                                                 // "2" is found in 12M
        {"W1AW", "12", 3}, {"W1AW", "10", 2},
        {"K1ABC", "20", 2},                                               // beyond the band file: XXX
        {"G4XYZ", "20", 1}, {"dl1abc", "20", 1},
        {"DL1*", "20", 3}, {"JA#XYZ", "80", 3}, {"?1AW", "40", 2}, {"X*", "20", 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Call_Worked_Status(station, QString::fromLatin1(c.pattern), QString::fromLatin1(c.band)), c.status) << c.pattern << " " << c.band;

    // The same time: not read again, even though the file changed.
    putText(cal, "G4XYZ\r\n");
    setTime(cal, 2000000);
    Call_Files_Load(station);
    EXPECT_EQ(Call_Worked_Status(station, u"G4XYZ", u"20"), 1);
    setTime(cal, 3000000);   // touched: read again
    Call_Files_Load(station);
    // G4XYZ is now the first call, and the first band line still reads "40M 20M", so it counts as
    // worked on 20.
    EXPECT_EQ(Call_Worked_Status(station, u"G4XYZ", u"20"), 3);   // the first band line
    EXPECT_EQ(Call_Worked_Status(station, u"DL1ABC", u"20"), 1);

    // Another log is another list, even with the same file time.
    putText(station.folders.TempPath + QStringLiteral("OTHER.cal"), "OH2ABC\r\n");
    putText(station.folders.TempPath + QStringLiteral("OTHER.ban"), "15M\r\n");
    // OTHER.cal gets the same time as the last TEST.cal load, so only the change of log file can
    // cause this reload.
    setTime(station.folders.TempPath + QStringLiteral("OTHER.cal"), 3000000);
    station.host.logFile = QStringLiteral("OTHER.log");
    Call_Files_Load(station);
    EXPECT_EQ(Call_Worked_Status(station, u"OH2ABC", u"15"), 3);
}

// A station whose worked files say: DL on 20 and 40, call area DL1 on 40, zone
// 14 on 20, prefixes DL1 on 20 and W1 on 15.
struct MultiFixture {
    TempStation folder{false};
    MultiplierContext c;
    MultiFixture()
    {
        const QString temp = folder.folders().TempPath;
        // Each file holds sections of call or zone keys with band lists. The call areas live in a
        // [CALLARRAY] section of the .dxc file, next to the countries.
        putText(temp + QStringLiteral("TEST.dxc"),
                "[DXCC]\r\nDL=20M 40M\r\nUR=20M\r\nF=80M\r\n[CALLARRAY]\r\nDL1=40M\r\nW1=10M\r\n");
        putText(temp + QStringLiteral("TEST.cqz"), "[CQZONE]\r\n14=20M\r\n28=15M\r\n");
        putText(temp + QStringLiteral("TEST.wpx"), "[WPX]\r\nDL1=20M\r\nW1=15M\r\n");
        // The context points into this fixture's profile, so it is valid only while the fixture
        // lives.
        c.profile = &folder.profile();
        c.tempPath = temp;
        c.logBase = QStringLiteral("TEST");
        c.ownDxcc = QStringLiteral("DL");
        c.ownContinent = QStringLiteral("EU");
        // The WAE cases expect CW here; the RTTY check at the end of NeededMultipliers.Wae changes
        // this.
        c.lastMode = QStringLiteral("CW");
    }
};

// The defaults are a European spot in CQ zone 14 and ITU zone 28. WAE mirrors DXCC only for
// European spots, as fillFromEntry does in the evaluation.
SpotValues spot(const char *call, const char *band, const char *dxcc, const char *continent = "EU",
                const char *wpx = "", const char *callArray = "", const char *cq = "14", const char *itu = "28")
{
    SpotValues v;
    v.Rufzeichen = QLatin1String(call);
    v.Band = QLatin1String(band);
    v.DXCC = QLatin1String(dxcc);
    v.Kontinent = QLatin1String(continent);
    v.WPX = QLatin1String(wpx);
    v.CallArray = QLatin1String(callArray);
    v.CQZone = QLatin1String(cq);
    v.ITUZone = QLatin1String(itu);
    v.WAE = v.Kontinent == u"EU" ? v.DXCC : QString();
    return v;
}

struct NeedCase {
    const char *name;
    const char *method;
    int contest;
    const char *ownDxcc;
    SpotValues v;
    bool needed;
};

// One fixture serves every case, and each case overwrites the method, contest mode and own DXCC.
// SCOPED_TRACE puts the case's name into any failure.
void runNeedCases(bool (*test)(const MultiplierContext &, const SpotValues &), const std::vector<NeedCase> &cases)
{
    MultiFixture f;
    for (const NeedCase &n : cases) {
        SCOPED_TRACE(n.name);
        f.c.method = QLatin1String(n.method);
        f.c.contestMode = n.contest;
        f.c.ownDxcc = QLatin1String(n.ownDxcc);
        EXPECT_EQ(test(f.c, n.v), n.needed);
    }
}

TEST(NeededMultipliers, Country)
{
    // The method string is read for tokens: "DXCC", "DX-CC" or "DXONECC" must be present, "-G"
    // excludes that country, and "-/MM" or "-/AM" exclude calls with that suffix. Some contest
    // modes answer from the own country or the continent alone, and "DXONECC" counts a country
    // worked on any band.
    runNeedCases(&DXCC_Multi_Needed, {
        {"worked on this band", "DXCC", 100, "DL", spot("DL1ABC", "20", "DL"), false},
        {"not on this band", "DXCC", 100, "DL", spot("DL1ABC", "15", "DL"), true},
        {"never worked", "DXCC", 100, "DL", spot("G4XYZ", "20", "G"), true},
        {"no country token", "ZONE", 100, "DL", spot("G4XYZ", "20", "G"), false},
        {"country excluded", "DXCC,-G", 100, "DL", spot("G4XYZ", "20", "G"), false},
        {"/MM excluded", "DXCC -/MM", 100, "DL", spot("G4XYZ/MM", "20", "G"), false},
        {"/AM excluded", "DX-CC -/AM", 100, "DL", spot("G4XYZ/AM", "20", "G"), false},
        {"/MM without the token", "DXCC", 100, "DL", spot("G4XYZ/MM", "20", "G"), true},
        {"DXCC-WAE, contest 107, own DL", "DXCC-WAE,", 107, "DL", spot("G4XYZ", "20", "G"), false},
        {"contest 107, own SP", "DXCC-WAE,", 107, "SP", spot("G4XYZ", "20", "G"), true},
        {"contest 125, own K", "DXCC", 125, "K", spot("G4XYZ", "20", "G"), true},
        {"contest 125, own DL", "DXCC", 125, "DL", spot("G4XYZ", "20", "G"), false},
        {"contest 129, not NA", "DXCC", 129, "DL", spot("G4XYZ", "20", "G"), false},
        {"contest 130, NA", "DXCC", 130, "DL", spot("VE3ABC", "20", "VE", "NA"), true},
        {"contest 131, UR and UR", "DXCC", 131, "UR", spot("UR5ABC", "15", "UR"), false},
        {"contest 133, own HB", "DXCC", 133, "HB", spot("G4XYZ", "20", "G"), true},
        {"contest 133, own DL", "DXCC", 133, "DL", spot("G4XYZ", "20", "G"), false},
        {"contest 140, YO and YO", "DXCC", 140, "YO", spot("YO3ABC", "20", "YO"), false},
        {"contest 303, XE", "DXCC", 303, "DL", spot("XE1ABC", "20", "XE", "NA"), false},
        {"DX-CC has no contest rules", "DX-CC", 133, "DL", spot("G4XYZ", "20", "G"), true},
        {"DXONECC, worked on another band", "DXONECC", 100, "DL", spot("F5ABC", "20", "F"), false},
        {"DXONECC, never worked", "DXONECC", 100, "DL", spot("G4XYZ", "20", "G"), true},
        {"DXONECC- excludes", "DXONECC DXONECC-G", 100, "DL", spot("G4XYZ", "20", "G"), false},
        {"contest 300: DXONECC- does not exclude the never worked", "DXONECC DXONECC-G", 300, "DL", spot("G4XYZ", "20", "G"), true},
    });
}

TEST(NeededMultipliers, Zone)
{
    // Modes 112, 124 and 132 test the ITU zone, 28, which is worked on 15 only; the other modes
    // test CQ zone 14, worked on 20 only. The token is read in any case, as "zone" shows.
    runNeedCases(&Zone_Multi_Needed, {
        {"worked here", "ZONE", 100, "DL", spot("DL1ABC", "20", "DL"), false},
        {"other band", "ZONE", 100, "DL", spot("DL1ABC", "40", "DL"), true},
        {"no token", "DXCC", 100, "DL", spot("DL1ABC", "40", "DL"), false},
        {"ITU zone in 112", "ZONE", 112, "DL", spot("DL1ABC", "15", "DL"), false},
        {"ITU zone in 124", "zone", 124, "DL", spot("DL1ABC", "20", "DL"), true},
        {"ITU zone in 132", "ZONE", 132, "DL", spot("DL1ABC", "15", "DL"), false},
        {"CQ zone otherwise", "ZONE", 100, "DL", spot("DL1ABC", "15", "DL"), true},
    });
}

TEST(NeededMultipliers, Prefix)
{
    runNeedCases(&WPX_Multi_Needed, {
        {"per band, worked here", "WPXPROBAND", 100, "DL", spot("DL1ABC", "20", "DL", "EU", "DL1"), false},
        {"per band, other band", "WPXPROBAND", 100, "DL", spot("DL1ABC", "40", "DL", "EU", "DL1"), true},
        {"116 needs Asia", "WPXPROBAND", 116, "DL", spot("DL1ABC", "40", "DL", "EU", "DL1"), false},
        {"116, Asia", "WPXPROBAND", 116, "DL", spot("JA1ABC", "40", "JA", "AS", "JA1"), true},
        {"127 needs Oceania", "WPXPROBAND", 127, "DL", spot("JA1ABC", "40", "JA", "AS", "JA1"), false},
        {"127, Oceania", "WPXPROBAND", 127, "DL", spot("VK2ABC", "40", "VK", "OC", "VK2"), true},
        {"136, own DL", "WPXPROBAND", 136, "DL", spot("JA1ABC", "40", "JA", "AS", "JA1"), false},
        {"136, own OK, DX", "WPXPROBAND", 136, "OK", spot("JA1ABC", "40", "JA", "AS", "JA1"), true},
        {"136, own OK, OM", "WPXPROBAND", 136, "OK", spot("OM3ABC", "40", "OM", "EU", "OM3"), false},
        {"WPX+ of the country", "WPX+DL", 100, "DL", spot("DL1ABC", "40", "DL", "EU", "DL1"), true},
        {"WPX+ of another country", "WPX+F", 100, "DL", spot("DL1ABC", "40", "DL", "EU", "DL1"), false},
        {"WPX+ in 132 outside YU", "WPX+DL", 132, "DL", spot("DL1ABC", "40", "DL", "EU", "DL1"), false},
        {"WPX+ in 318 outside DXCCSUM", "WPX+DL", 318, "DL", spot("DL1ABC", "40", "DL", "EU", "DL1"), false},
        {"no token", "DXCC", 100, "DL", spot("DL1ABC", "40", "DL", "EU", "DL1"), false},
    });
    // With DL in the DXCCSUM list, "WPX+DL" under mode 318 asks for the prefix again.
    MultiFixture f;
    f.c.method = QStringLiteral("WPX+DL");
    f.c.contestMode = 318;
    f.c.dxccSum = QStringLiteral(",F,DL,G,");
    EXPECT_TRUE(WPX_Multi_Needed(f.c, spot("DL1ABC", "40", "DL", "EU", "DL1")));

    // Exactly "WPX": once per contest, any line of the file that holds the prefix.
    f.c.method = QStringLiteral("WPX");
    EXPECT_FALSE(WPX_Multi_Needed(f.c, spot("DL1ABC", "40", "DL", "EU", "DL1")));
    // The prefix is searched case-insensitively as text within file lines: "w1" finds W1, "L1" is
    // found inside DL1, and only G4, which is absent, is needed.
    EXPECT_FALSE(WPX_Multi_Needed(f.c, spot("W1AW", "40", "K", "NA", "w1")));
    EXPECT_FALSE(WPX_Multi_Needed(f.c, spot("L1AB", "40", "", "EU", "L1")));   // part of DL1
    EXPECT_TRUE(WPX_Multi_Needed(f.c, spot("G4XYZ", "40", "G", "EU", "G4")));
    f.c.method = QStringLiteral("wpx");   // not the exact text: per-band rules, no token
    EXPECT_FALSE(WPX_Multi_Needed(f.c, spot("G4XYZ", "40", "G", "EU", "G4")));

    // A missing .wpx file goes to the caller's error handler, which reports it.
    f.c.method = QStringLiteral("WPX");
    f.c.logBase = QStringLiteral("NOLOG");
    clearRecordedBoxes();
    // guarded returns false because the call raised an error, and it shows one one-line box
    // carrying error 53.
    EXPECT_FALSE(guarded(ErrorStyle::OneLine, u"Spots_verarbeiten", Where::form(QStringLiteral("BandMap")),
                         [&] { WPX_Multi_Needed(f.c, spot("G4XYZ", "40", "G", "EU", "G4")); }));
    ASSERT_EQ(recordedBoxes().size(), 1);
    EXPECT_TRUE(recordedBoxes()[0].contains(u"Error 53 (File not found")) << recordedBoxes()[0].toStdString();
}

TEST(NeededMultipliers, CallArea)
{
    // The token is "CALLARRAY+", then the own country, then a comma; without the comma nothing is
    // needed. DL1 is worked on 40 only, and mode 302 counts a call area worked on any band.
    runNeedCases(&CallArray_Multi_Needed, {
        {"worked here", "CALLARRAY+DL,", 100, "DL", spot("DL1ABC", "40", "DL", "EU", "DL1", "DL1"), false},
        {"other band", "CALLARRAY+DL,", 100, "DL", spot("DL1ABC", "20", "DL", "EU", "DL1", "DL1"), true},
        {"302: any band counts", "CALLARRAY+DL,", 302, "DL", spot("DL1ABC", "20", "DL", "EU", "DL1", "DL1"), false},
        {"302: never worked", "CALLARRAY+DL,", 302, "DL", spot("DL2ABC", "20", "DL", "EU", "DL2", "DL2"), true},
        {"another country's token", "CALLARRAY+K,", 100, "DL", spot("DL1ABC", "20", "DL", "EU", "DL1", "DL1"), false},
        {"needs the comma", "CALLARRAY+DL", 100, "DL", spot("DL1ABC", "20", "DL", "EU", "DL1", "DL1"), false},
        {"/MM excluded", "CALLARRAY+DL, -/MM", 100, "DL", spot("DL1ABC/MM", "20", "DL", "EU", "DL1", "DL1"), false},
    });
}

TEST(NeededMultipliers, Wae)
{
    runNeedCases(&WAE_Multi_Needed, {
        {"EU against EU in CW", "WAEDC", 100, "DL", spot("G4XYZ", "20", "G"), false},
        {"DX against EU", "WAEDC", 100, "DL", spot("JA1ABC", "20", "JA1", "AS"), true},
        {"call areas count instead", "WAEDC", 100, "DL", spot("JA1ABC", "20", "JA", "AS"), false},
        {"K counts by call area", "WAEDC", 100, "DL", spot("W1AW", "20", "K", "NA"), false},
        {"no token", "DXCC", 100, "DL", spot("9K2ABC", "20", "9K", "AS"), false},
        {"worked here", "WAEDC", 100, "DL", spot("UR5ABC", "20", "UR", "AS"), false},
        {"317: OK always", "DXCC", 317, "DL", spot("OK1ABC", "20", "OK"), true},
    });
    // Under RTTY, the European spot that was not needed in CW is needed.
    MultiFixture f;
    f.c.method = QStringLiteral("WAEDC");
    f.c.lastMode = QStringLiteral("RTTY");   // in RTTY everybody works everybody
    EXPECT_TRUE(WAE_Multi_Needed(f.c, spot("G4XYZ", "20", "G")));
}

TEST(HostStandIn, RebuildsTheWorkedFilesOfTheDemoLog)
{
    TempStation station;
    // Imports Debian's country list into the station through the host simulator, with a limit of
    // 30 seconds.
    testing_support::ProgramRun import(QStringLiteral("hostsim"),
        {QStringLiteral("cty"), QStringLiteral("import"), hostsim::kDebianCtyDat, station.path()});
    ASSERT_TRUE(import.waitForExit(30000));
    int qsos = 0;
    // An empty returned string means the rebuild succeeded; qsos receives the number of QSOs read.
    ASSERT_EQ(hostsim::rebuildWorkedFiles(station.path(), &qsos), QString());
    EXPECT_GT(qsos, 250);

    Station s(station.folders(), station.profile());
    // The station is set up from the profile as at start-up before the call files are loaded.
    s.host.refresh(station.profile(), s.SO2R_Mode);
    s.settings = Start_Settings(station.profile());
    Call_Files_Load(s);
    ASSERT_TRUE(s.workedCalls.loaded());
    EXPECT_GT(s.workedCalls.count(), 150);
    // The first QSO of the log is worked on its band; an unknown call is not.
    QFile log(station.file(QStringLiteral("Log/CQWW2026CW.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The log's fixed columns, read here on their own: call 7-24, band 46-48,
    // country prefix 119-125.
    const QString first = QString::fromLatin1(log.readAll().split('\n').at(12));
    // Each 1-based column becomes index column minus one: call mid(6, 18), band mid(45, 3) and
    // country prefix mid(118, 7).
    const QString call = first.mid(6, 18).trimmed();
    const QString band = first.mid(45, 3).trimmed();
    ASSERT_FALSE(call.isEmpty());
    EXPECT_EQ(Call_Worked_Status(s, call, band), 3);
    EXPECT_EQ(Call_Worked_Status(s, u"ZZ9ZZZ", band), 1);
    const MultiplierContext c = multiplierContext(s);
    // The first QSO's country, worked on its band, must not be needed.
    EXPECT_FALSE(DXCC_Multi_Needed(c, SpotValues{call, band, first.mid(118, 7).trimmed(), {}, {}, {}, {}, {}, {}}));
}

// The demo log holds what the host would have logged: the country, continent
// and zones of the evaluation on Debian's country list. A QSO with other
// columns gets them, and only those change.
TEST(HostStandIn, TheDemoLogHoldsTheEvaluationsAnswers)
{
    TempStation station;
    testing_support::ProgramRun import(QStringLiteral("hostsim"),
        {QStringLiteral("cty"), QStringLiteral("import"), hostsim::kDebianCtyDat, station.path()});
    ASSERT_TRUE(import.waitForExit(30000));
    int changed = -1;
    // evaluateLog reports how many QSO lines it rewrote; zero means a fresh import already agrees
    // with the evaluation.
    ASSERT_EQ(hostsim::evaluateLog(station.path(), &changed), QString());
    EXPECT_EQ(changed, 0);

    // UA9AW as the demo log once had it: European Russia, zones 16 and 29.
    const QString path = station.file(QStringLiteral("Log/CQWW2026CW.log"));
    QFile log(path);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray right = log.readAll();
    log.close();
    const qsizetype at = right.indexOf("   11 UA9AW ");
    ASSERT_GE(at, 0);
    QByteArray wrong = right;
    // The offsets are column minus one from the start of the line: the continent at 69 and the
    // country prefix at 119, as in LogFile.LogBaseAndFields, while the other three replacements
    // write zone values.
    wrong.replace(at + 68, 2, "EU").replace(at + 115, 2, "16").replace(at + 118, 3, "UA ").replace(at + 207, 2, "29")
        .replace(at + 255, 2, "16");
    ASSERT_NE(wrong, right);
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.write(wrong);
    log.close();
    ASSERT_EQ(hostsim::evaluateLog(station.path(), &changed), QString());
    EXPECT_EQ(changed, 1);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The evaluation brings back the file byte for byte, so only the five changed columns were
    // touched.
    EXPECT_EQ(log.readAll(), right);
}

} // namespace
