// The callsign evaluation on a small country table of our own, so that
// expectations never move when the real country list is updated.
#include "common/messagebox.h"
#include "sidecar/callsign/countrytable.h"
#include "sidecar/callsign/evaluation.h"
#include "sidecar/callsign/frequency.h"
#include "sidecar/station/station.h"
#include "tests/harness/harness.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>

using namespace tev;

namespace {

// dxcc, prefix, continent, cq, itu, nord, west, country - in file order.
const std::vector<CountryEntry> kFixture{
    {"DL", "DL", "EU", "14", "28", "5100", "-1000", "Germany"},
    {"DL", "DA", "EU", "14", "28", "5100", "-1000", "Germany"},
    {"XX", "DL", "AF", "33", "99", "0", "0", "Second line with an equal key"},
    {"F", "F", "EU", "14", "27", "4600", "-200", "France"},
    {"PA", "PA", "EU", "14", "27", "5220", "-550", "Netherlands"},
    {"K", "K", "NA", "5", "8", "3760", "9187", "United States"},
    {"K", "W", "NA", "5", "8", "3760", "9187", "United States"},
    {"KG4", "KG4", "NA", "8", "11", "2000", "7500", "Guantanamo Bay"},
    {"KL", "KL7", "NA", "1", "1", "6140", "14887", "Alaska"},
    {"UA", "UA", "EU", "16", "29", "5565", "-3762", "European Russia"},
    {"UA9", "UA9", "AS", "17", "30", "5500", "-7340", "Asiatic Russia"},
    {"UA", "UA3", "EU", "99", "99", "0", "0", "European Russia, a later line"},
    {"FR", "FR", "AF", "39", "53", "-2100", "-5550", "Reunion"},
    {"FR/t", "FR/T", "AF", "39", "53", "-1580", "-5450", "Tromelin"},
    {"FO", "FO", "OC", "32", "63", "-1760", "14945", "French Polynesia"},
    {"FO/m", "FO/M", "OC", "31", "63", "-892", "14007", "Marquesas"},
    {"SV", "SV", "EU", "20", "28", "3800", "-2372", "Greece"},
    {"SV/a", "SV/A", "EU", "20", "28", "4000", "-2400", "Mount Athos"},
    {"LU", "LU", "SA", "13", "14", "-3250", "6213", "Argentina"},
    {"I", "I", "EU", "15", "28", "4200", "-1250", "Italy"},
    {"IT9", "IT9", "EU", "15", "28", "3750", "-1400", "Sicily"},
    {"JA", "JA", "AS", "25", "45", "3600", "-13800", "Japan"},
    {"JA", "7K", "AS", "25", "45", "3600", "-13800", "Japan"},
    {"OH0", "OH0", "EU", "15", "18", "6013", "-2037", "Aland Islands"},
    {"ZZ", "ZZ", "SA", "11", "15", "abc", "4000", "Coordinates that are no number"},
};

// Longitudes count positive to the west, so -13 is 13 degrees east. The heading check in
// BeamAndDistance holds this against bearing(52, 13, ...).
EvaluationContext berlin()
{
    EvaluationContext c;
    c.latitude = 52;
    c.longitude = -13;
    return c;
}

// The expected evaluation fields as text; CQ zones are two digits, so zone 5 is "05".
struct Case {
    const char *call;
    const char *dxcc, *wpx, *callArray, *cq, *continent;
};

// Trailing /P, /M and /QRP are dropped. A known prefix before or after the call moves the country.
// UA3ABC reaches its own UA3 line with zone 99, while UA9ABC/3 keeps the first UA line's data. KG4
// with a two-letter suffix is Guantanamo Bay, but with three letters it is the United States in
// area W4.
TEST(Evaluation, CountryPrefixAndCallArea)
{
    const CountryTable table(kFixture);
    const Case cases[] = {
        {"DL1ABC", "DL", "DL1", "DL1", "14", "EU"},
        {"DL1ABC/P", "DL", "DL1", "DL1", "14", "EU"},
        {"DL1ABC/M", "DL", "DL1", "DL1", "14", "EU"},
        {"DL1ABC/QRP", "DL", "DL1", "DL1", "14", "EU"},
        {"DL1ABC/P/QRP", "DL", "DL1", "DL1", "14", "EU"},       // every designator at the end goes
        {"LU1ABC/G", "LU", "G0", "LU1", "13", "SA"},            // province G: still Argentina
        {"DA0HQ", "DL", "DA0", "DL0", "14", "EU"},
        {"PA/DL1ABC", "PA", "PA0", "PA0", "14", "EU"},          // a prefix in front
        {"DL1ABC/F", "F", "F0", "F0", "14", "EU"},              // a prefix behind
        {"W1ABC/4", "K", "W4", "W4", "05", "NA"},               // a new call area; zone 5 as 05
        {"UA9ABC/3", "UA", "UA3", "UA3", "16", "EU"},           // the first UA line's data
        {"UA3ABC/9", "UA9", "UA9", "UA99", "17", "AS"},
        {"UA3ABC", "UA", "UA3", "UA3", "99", "EU"},             // a rule that keeps the country keeps its line's data
        {"KG4AB", "KG4", "KG4", "KG44", "08", "NA"},
        {"KG4ABC", "K", "KG4", "W4", "05", "NA"},
        {"KL7ABC/4", "K", "KL4", "W4", "05", "NA"},
        {"FR5ABC/T", "FR/t", "T0", "FR/t5", "39", "AF"},
        {"FO5ABC/M", "FO/m", "FO5", "FO/m5", "31", "OC"},
        {"SV1ABC/A", "SV/a", "SV1", "SV/a1", "20", "EU"},
        {"LU1ABC/Z", "LU", "Z0", "LU1", "13", "SA"},
        {"LU1ABC/GXX", "LU", "GXX0", "LU1", "13", "SA"},
        {"7K1ABC", "JA", "7K1", "JA1", "25", "AS"},
        {"IT9ABC", "IT9", "IT9", "IT99", "15", "EU"},
        {"DL1", "DL", "DL1", "", "14", "EU"},                   // three characters: no rules, no call area
        {"QQ1ABC", "", "QQ1", "1", "", ""},                     // no line matches
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.call);
        CallsignInfo info;
        // Each call's result is assigned over the same info, so any value left from an earlier
        // case would show.
        info = evaluateCallsign(table, berlin(), QString::fromLatin1(c.call));
        EXPECT_EQ(info.DXCC, QLatin1String(c.dxcc));
        EXPECT_EQ(info.WPX, QLatin1String(c.wpx));
        EXPECT_EQ(info.CallArray, QLatin1String(c.callArray));
        EXPECT_EQ(info.CQZone, QLatin1String(c.cq));
        EXPECT_EQ(info.Kontinent, QLatin1String(c.continent));
        // WAE equals DXCC only for European entities and is empty elsewhere.
        EXPECT_EQ(info.WAE, info.Kontinent == u"EU" ? info.DXCC : QString());
    }
}

TEST(Evaluation, NothingStaysFromTheLastCall)
{
    const CountryTable table(kFixture);
    CallsignInfo info;
    info = evaluateCallsign(table, berlin(), u"DL1ABC");
    EXPECT_EQ(info.LaenderName, u"Germany");
    // A call that matches no line must clear every field the previous good call filled.
    info = evaluateCallsign(table, berlin(), u"QQ1ABC");
    for (const QString *field : {&info.DXCC, &info.Kontinent, &info.CQZone, &info.ITUZone, &info.WAE,
                                 &info.LaenderName, &info.Nord, &info.West, &info.Beam, &info.Distance})
        EXPECT_TRUE(field->isEmpty());
}

TEST(Evaluation, WaeRemappingAndContestRules)
{
    const CountryTable table(kFixture);
    EvaluationContext wae = berlin();
    wae.multiMethod = QStringLiteral("dxcc-wae,ZONE,");
    CallsignInfo info;
    info = evaluateCallsign(table, wae, u"IT9ABC");
    EXPECT_EQ(info.DXCC, u"I");
    EXPECT_EQ(info.WAE, u"IT9");

    EvaluationContext c144 = berlin();
    // Contest mode 144 gives OH0 as the call area, where the default appends the area digit and
    // gives OH00.
    c144.contestMode = 144;
    info = evaluateCallsign(table, c144, u"OH0ABC");
    EXPECT_EQ(info.CallArray, u"OH0");
    info = evaluateCallsign(table, berlin(), u"OH0ABC");
    EXPECT_EQ(info.CallArray, u"OH00");

    struct AreaCase { const char *call, *dxcc, *wpx; int contest; const char *expected; };
    // With contest 119 a UA9 call keeps its WPX and a UA call gets UA3. With contest 100, K6ABC/7
    // becomes W7, 7N4ABC becomes JA1, and an unknown call falls back to its DXCC text.
    const AreaCase areas[] = {
        {"UA9ABC", "UA9", "UA9", 119, "UA9"}, {"UA0ABC", "UA9", "UA0", 119, "UA0"},
        {"UA8ABC", "UA9", "UA8", 119, "UA8"}, {"UA3ABC", "UA", "UA3", 119, "UA3"},
        {"W6ABC", "K", "W6", 100, "W6"},      {"K6ABC/7", "K", "K7", 100, "W7"},
        {"ABCDEF", "XY", "AB", 100, "XY"},    {"7N4ABC", "JA", "7N4", 100, "JA1"},
    };
    for (const AreaCase &a : areas)
        EXPECT_EQ(Call_Area_Prefix(QString::fromLatin1(a.call), QString::fromLatin1(a.dxcc), QString::fromLatin1(a.wpx), a.contest),
                  QLatin1String(a.expected)) << a.call;
}

// An independent great-circle computation to hold the heading against.
double bearing(double lat1, double lon1East, double lat2, double lon2East)
{
    // A great-circle forward azimuth with east-positive longitudes. Adding 360 before fmod turns
    // negative angles into 0 to 360, so an atan2 result of -90 becomes 270.
    const double r = M_PI / 180;
    const double y = std::sin((lon2East - lon1East) * r) * std::cos(lat2 * r);
    const double x = std::cos(lat1 * r) * std::sin(lat2 * r) - std::sin(lat1 * r) * std::cos(lat2 * r) * std::cos((lon2East - lon1East) * r);
    return std::fmod(std::atan2(y, x) / r + 360, 360);
}

TEST(Evaluation, BeamAndDistance)
{
    // A non-negative number gets a leading blank and a negative one its minus sign. Halves round
    // to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
    EXPECT_EQ(numberText(45), u" 45");
    EXPECT_EQ(numberText(1234), u" 1234");
    EXPECT_EQ(numberText(-3), u"-3");
    EXPECT_EQ(numberText(2.5), u" 2");    // halves to the even neighbour
    EXPECT_EQ(numberText(3.5), u" 4");
    EXPECT_EQ(numberText(0.4), u" 0");

    const CountryTable table(kFixture);
    CallsignInfo info;
    info = evaluateCallsign(table, berlin(), u"JA1ABC");   // Berlin to Japan
    // Beam ends in the degree sign, which chopped(1) strips. Distance ends in " KM", which
    // chopped(3) strips.
    ASSERT_TRUE(info.Beam.endsWith(QChar(0x00B0)));
    const double beam = info.Beam.chopped(1).toDouble();
    // The fixture stores hundredths of a degree with west positive: Japan's 3600 and -13800 are 36
    // N and 138 E.
    EXPECT_NEAR(beam, bearing(52, 13, 36, 138), 1.0);
    ASSERT_TRUE(info.Distance.endsWith(u" KM"));
    EXPECT_NEAR(info.Distance.chopped(3).toDouble(), 8900, 150);

    EvaluationContext miles = berlin();
    miles.kilometres = false;
    info = evaluateCallsign(table, miles, u"W1ABC");
    EXPECT_TRUE(info.Distance.endsWith(u" MI"));
    // The K line's 3760 and 9187 are 37.6 N and 91.87 W, which is -91.87 as an east longitude.
    EXPECT_NEAR(info.Beam.chopped(1).toDouble(), bearing(52, 13, 37.6, -91.87), 1.0);

    // A coordinate that is no number: no beam, no distance, everything else there.
    info = evaluateCallsign(table, berlin(), u"ZZ1ABC");
    EXPECT_TRUE(info.Beam.isEmpty());
    EXPECT_TRUE(info.Distance.isEmpty());
    EXPECT_EQ(info.DXCC, u"ZZ");
    EXPECT_EQ(info.LaenderName, u"Coordinates that are no number");

    // The own place: whatever the rounding gives, nothing breaks.
    EvaluationContext home;
    home.latitude = 51;
    home.longitude = -10;
    info = evaluateCallsign(table, home, u"DL1ABC");
    EXPECT_EQ(info.DXCC, u"DL");
}

// Beam and distance are kept per entity of a table: a second table with its
// entities in the same places but elsewhere on the map must not get the
// first one's answers, and answers stay good after their table is gone.
TEST(Evaluation, AnswersBelongToTheirTable)
{
    // -3380 and -15120 place every entity at 33.8 S, 151.2 E, about 16100 km from Berlin.
    std::vector<CountryEntry> moved = kFixture;
    for (CountryEntry &e : moved) {
        e.nord = QStringLiteral("-3380");   // every place moved to Sydney
        e.west = QStringLiteral("-15120");
    }
    const CountryTable here(kFixture), there(moved);
    CallsignInfo near, far, kept;
    {
        // The table is destroyed before kept is read, so kept must hold its own texts and not
        // point into the table.
        const CountryTable gone(kFixture);
        kept = evaluateCallsign(gone, berlin(), u"JA1ABC");
    }
    // The second round asks again, so an answer kept from the first round must still belong to its
    // own table.
    for (int round = 0; round < 2; ++round) {
        near = evaluateCallsign(here, berlin(), u"JA1ABC");
        far = evaluateCallsign(there, berlin(), u"JA1ABC");
        EXPECT_NEAR(near.Distance.chopped(3).toDouble(), 8900, 150);
        EXPECT_NEAR(far.Distance.chopped(3).toDouble(), 16100, 300);
    }
    EXPECT_EQ(kept.Distance, near.Distance);
    EXPECT_EQ(kept.LaenderName, near.LaenderName);
    EXPECT_EQ(kept.WPX, u"JA1");
}

TEST(TextPool, KeepsEachTextOnceAndFindsItAgain)
{
    // Both lifetimes must behave the same for adding, finding and reading texts.
    for (TextPool::Lifetime lifetime : {TextPool::Lifetime::Pool, TextPool::Lifetime::Process}) {
        TextPool pool(lifetime);
        std::vector<int> ids;
        for (int i = 0; i < 5000; ++i)   // past every growth of the index
            ids.push_back(pool.add(QString::number(i * 7)));
        for (int i = 0; i < 5000; ++i) {
            ASSERT_EQ(pool.find(QString::number(i * 7)), ids[std::size_t(i)]);
            ASSERT_EQ(pool.text(ids[std::size_t(i)]), QString::number(i * 7));
        }
        // "1" is no multiple of 7, so it was never added and find gives -1.
        EXPECT_EQ(pool.find(u"1"), -1);
        // "14" is 2 * 7, so adding it again returns ids[2] and the size stays 5000.
        EXPECT_EQ(pool.add(u"14"), ids[2]);
        EXPECT_EQ(pool.size(), 5000);
        // A host file's bytes and the same text find one entry, also past ASCII.
        EXPECT_EQ(pool.addCp1252("21"), ids[3]);
        const int uml = pool.addCp1252("M\xfcnchen \x80");
        EXPECT_EQ(pool.text(uml), QStringLiteral("M\u00fcnchen \u20ac"));
        EXPECT_EQ(pool.add(QStringLiteral("M\u00fcnchen \u20ac")), uml);
        EXPECT_EQ(pool.add(u""), pool.addCp1252(""));
    }
    QString kept;
    {
        TextPool pool(TextPool::Lifetime::Process);
        kept = pool.text(pool.add(QString(3000, u'x')));   // longer than a piece of the storage
    }
    EXPECT_EQ(kept, QString(3000, u'x'));
}

TEST(Evaluation, BadCallsignsDoNotHurt)
{
    const CountryTable table(kFixture);
    CallsignInfo info;
    // These odd calls carry no expectations; the evaluation only has to return without failing.
    for (const QString &call : {QString(), QString(1000, u'D'), QStringLiteral("////"), QStringLiteral("/"),
                                QStringLiteral("DL1ABC//"), QStringLiteral("A/B/C/D/E"), QStringLiteral("\u00c4\u00d61\u4e2d"),
                                QStringLiteral("DL1\u00c4BC/\u00e9"), QStringLiteral("K"), QStringLiteral("1"),
                                QStringLiteral("LU/G"), QStringLiteral("KG4/")})
        info = evaluateCallsign(table, berlin(), call);
    // An empty table gives no country, but the WPX prefix is still built from the call alone.
    info = evaluateCallsign(CountryTable(), berlin(), u"DL1ABC");   // an empty table
    EXPECT_TRUE(info.DXCC.isEmpty());
    EXPECT_EQ(info.WPX, u"DL1");
}

TEST(Frequency, BandsAndModes)
{
    struct BandCase { double kHz; const char *band; };
    // Band edges as tested: 1500 and 2100 are 160 m and 2101 is outside, while 14000 and 14350 are
    // both 20 m. Zero gives "XXX".
    const BandCase bands[] = {{2100, "160"}, {2101, "XXX"}, {1500, "160"}, {14350, "20"}, {14000, "20"},
                              {21500, "15"}, {21501, "XXX"}, {144300, "2"}, {432100, "70"}, {0, "XXX"}};
    for (const BandCase &b : bands)
        EXPECT_EQ(Band_From_Frequency(b.kHz), QLatin1String(b.band)) << b.kHz;

    struct ModeCase { double kHz; int ssb, dig, cw; const char *mode; };
    // The three flags allow SSB, DIG and CW. At 7035, DIG wins when it is allowed, then CW, then
    // SSB. 14200 stays SSB even with all three allowed, and 10120 or 14010 without a fitting mode
    // allowed gives "XXX".
    const ModeCase modes[] = {
        {7035, 1, 1, 1, "DIG"}, {7035, 1, 0, 1, "CW"}, {7035, 1, 0, 0, "SSB"}, {10120, 1, 0, 0, "XXX"},
        {14200, 1, 1, 1, "SSB"}, {14010, 0, 0, 1, "CW"}, {14010, 1, 0, 0, "XXX"}, {3580, 0, 1, 0, "DIG"},
    };
    for (const ModeCase &m : modes)
        EXPECT_EQ(Mode_From_Frequency(m.kHz, m.ssb, m.dig, m.cw), QLatin1String(m.mode)) << m.kHz;
}

// The eight files as the host writes them, with a number of lines per file.
void writeCountryFiles(const QString &temp, const std::vector<CountryEntry> &entries, int shortFile = -1, int shortBy = 0)
{
    QDir().mkpath(temp);
    using Column = QString CountryEntry::*;
    const Column columns[8] = {&CountryEntry::dxcc, &CountryEntry::prefix, &CountryEntry::continent, &CountryEntry::cqZone,
                               &CountryEntry::ituZone, &CountryEntry::nord, &CountryEntry::west, &CountryEntry::country};
    for (int f = 0; f < 8; ++f) {
        QFile file(temp + QLatin1String(kCountryFiles[f]));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Only the file numbered shortFile loses shortBy lines; the default -1 matches no file.
        const int lines = int(entries.size()) - (f == shortFile ? shortBy : 0);
        for (int i = 0; i < lines; ++i)
            file.write((entries[std::size_t(i)].*columns[f]).toLatin1() + "\r\n");
    }
}

TEST(CountryFiles, LoadAndFailures)
{
    testing_support::TempStation folder(false);
    Station station(folder.folders(), folder.profile());
    clearRecordedBoxes();
    // With no files written yet, loading finds no countries and records exactly one box naming the
    // first file.
    Country_Files_Load(station);
    EXPECT_EQ(station.countries.count(), 0);
    EXPECT_EQ(recordedBoxes(), QStringList{QStringLiteral("Load CTY-Files: Load file ctyDXCCFile.dat failed")});

    writeCountryFiles(station.folders.TempPath, kFixture);
    clearRecordedBoxes();
    Country_Files_Load(station);
    EXPECT_EQ(station.countries.count(), int(kFixture.size()));
    EXPECT_TRUE(recordedBoxes().isEmpty());
    station.settings.latitude = 52;
    station.settings.longitude = -13;
    station.settings.distanceUnit = QStringLiteral("KM");
    // RufzeichenAuswerten takes position and unit from the station settings, so with coordinates
    // set the distance is filled.
    const CallsignInfo info = RufzeichenAuswerten(station, u"DL1ABC");
    EXPECT_EQ(info.LaenderName, u"Germany");
    EXPECT_FALSE(info.Distance.isEmpty());

    // A file with fewer lines: a box, and the entries read completely stay.
    writeCountryFiles(station.folders.TempPath, kFixture, 5, 3);
    clearRecordedBoxes();
    Country_Files_Load(station);
    EXPECT_EQ(station.countries.count(), int(kFixture.size()) - 3);
    ASSERT_EQ(recordedBoxes().size(), 1);
    EXPECT_TRUE(recordedBoxes()[0].endsWith(u": Could not load CTY-Files"));
}

} // namespace
