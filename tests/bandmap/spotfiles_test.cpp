// The spot files and the band map's drawing rules.
#include "sidecar/bandmap/bandmapgeometry.h"
#include "sidecar/bandmap/ui/spotdetails.h"
#include "sidecar/spots/spotfiles.h"
#include "sidecar/spots/spotstore.h"
#include "tests/harness/harness.h"

#include <gtest/gtest.h>

using namespace tev;
using namespace testing_support;

namespace {

QString spot(const char *call, double kHz, int hour = 12, int minute = 0)
{
    return dxDeLine("DL1XYZ", kHz, call, "CQ", hour, minute);
}

TEST(SpotLine, ColumnsOfADxDeLine)
{
    const QString line = spots::spotLine(u"OH2BH-#", 14025.3, u"K1ABC", u"CW 25 dB", 9, 7);
    EXPECT_EQ(line, dxDeLine("OH2BH-#", 14025.3, "K1ABC", "CW 25 dB", 9, 7));
    ASSERT_EQ(line.size(), 75);
    EXPECT_EQ(line.left(15), u"DX de OH2BH-#: ");
    EXPECT_EQ(line.mid(15, 9), u"  14025.3");   // right-aligned to column 24
    EXPECT_EQ(spots::frequencyText(line), u"14025.3");
    EXPECT_DOUBLE_EQ(spots::frequency(line), 14025.3);
    EXPECT_EQ(spots::dxCall(line), u"K1ABC");
    EXPECT_EQ(spots::comment(line), u"CW 25 dB");
    EXPECT_EQ(spots::minuteOfDay(line), 9 * 60 + 7);
    EXPECT_EQ(line.right(5), u"0907Z");
    // Short and broken lines read as what there is.
    EXPECT_EQ(spots::dxCall(u"DX de X:"), u"");
    EXPECT_DOUBLE_EQ(spots::frequency(u"DX de X:      abcdefghij  K1ABC"), 0);
    EXPECT_EQ(spots::minuteOfDay(QString(70, u' ') + QStringLiteral("xx")), 0);
}

TEST(SpotLine, DetailsText)
{
    EXPECT_EQ(spotDetailsText(dxDeLine("OH2BH-#", 14025.3, "K1ABC", "CW 25 dB", 9, 7), QStringLiteral("DL7TEV")),
              u"DX de OH2BH-#   CW 25 dB");   // four passes of three blanks to two
    EXPECT_EQ(spotDetailsText(dxDeLine("MYSELF", 7025.0, "OK1AB", "spot by myself", 9, 7), QStringLiteral("DL7TEV")),
              u"DX de DL7TEV");
    EXPECT_EQ(spotDetailsText(QStringLiteral("abc"), QStringLiteral("DL7TEV")), u"");
}

TEST(SpotFiles, SlotRules)
{
    TempStation station(false);
    const Profile &p = station.profile();
    EXPECT_EQ(spots::storeSpot(p, u"20", spot("K1ABC", 14025.0)), 1);
    EXPECT_EQ(spots::storeSpot(p, u"20", spot("G4XYZ", 14030.0)), 2);
    EXPECT_EQ(spots::storeSpot(p, u"20", spot("K1ABC", 14041.0)), 1);   // same call, another frequency: replaced
    EXPECT_EQ(spots::storeSpot(p, u"20", spot("JA1XX", 14030.0)), 2);   // another call, same frequency: replaced
    EXPECT_EQ(spots::dxCall(p.readFile(u"Temp\\bandmap20.ini", u"20", u"2", u"")), u"JA1XX");
    p.writeFile(u"Temp\\bandmap20.ini", u"20", u"1", u"");
    EXPECT_EQ(spots::storeSpot(p, u"20", spot("VK2AA", 14050.0)), 1);   // the first free slot

    for (int slot = 1; slot <= spots::kSlots; ++slot)
        p.writeFile(u"Temp\\bandmap20.ini", u"20", QString::number(slot), spot(qPrintable(QStringLiteral("W%1AA").arg(slot)), 14000 + slot));
    EXPECT_EQ(spots::storeSpot(p, u"20", spot("ZL1ZZ", 14399.0), [](int n) { return n == 350 ? 123 : -1; }), 123);
    EXPECT_EQ(spots::dxCall(p.readFile(u"Temp\\bandmap20.ini", u"20", u"123", u"")), u"ZL1ZZ");
    const int random = spots::storeSpot(p, u"20", spot("ZL2ZZ", 14398.0));
    EXPECT_GE(random, 1);
    EXPECT_LE(random, 350);
}

// The store tells of every change of a band file once: its own writes at
// once (a spot, the own spots moved in, the ageing, a deletion), another
// process's at the next look; a look with nothing new tells nothing.
TEST(SpotStore, EveryChangeOfABandFileIsToldOnce)
{
    TempStation station(false);
    const Profile &p = station.profile();
    SpotStore store(p);
    QStringList told;
    QObject::connect(&store, &SpotStore::bandChanged, [&](const QString &band) { told << band; });
    int multipliers = 0;
    QObject::connect(&store, &SpotStore::multipliersChanged, [&] { ++multipliers; });
    store.look();
    told.clear();
    multipliers = 0;

    // The own spots go to their band; one outside every band is dropped.
    p.writeFile(spots::kOwnSpotFile, u"SPOT", u"1", dxDeLine("MYSELF", 7025.0, "OK1AB", "spot by myself", 12, 0));
    p.writeFile(spots::kOwnSpotFile, u"SPOT", u"3", dxDeLine("MYSELF", 12345.0, "OK1CD", "spot by myself", 12, 0));
    store.takeOwnSpots();
    EXPECT_EQ(spots::dxCall(p.readFile(u"Temp\\bandmap40.ini", u"40", u"1", u"")), u"OK1AB");
    EXPECT_EQ(p.readFile(spots::kOwnSpotFile, u"SPOT", u"1", u"x"), u"");
    EXPECT_EQ(p.readFile(spots::kOwnSpotFile, u"SPOT", u"3", u"x"), u"");
    for (const char *band : spots::kBands)
        for (int slot = 1; slot <= 3; ++slot)
            EXPECT_NE(spots::dxCall(p.readFile(spots::bandFile(QString::fromLatin1(band)), QString::fromLatin1(band), QString::number(slot), u"")), u"OK1CD");
    EXPECT_EQ(told, QStringList{"40"});

    told.clear();
    EXPECT_EQ(store.store(u"20", spot("K1ABC", 14025.0)), 1);
    store.look();
    EXPECT_EQ(told, QStringList{"20"});

    // Another process writes a band file and the multiplier file: told at the look.
    told.clear();
    Profile::flush();
    for (const auto &[file, section, key, value] :
         {std::tuple{"Temp/bandmap80.ini", "80", "7", spot("G4ABC", 3525.0)},
          std::tuple{"Temp/multiwindow.ini", "SPOT", "1", QStringLiteral("DA1NEW")}}) {
        ProgramRun host(QStringLiteral("hostsim"), {QStringLiteral("ini"), station.file(QLatin1String(file)), QLatin1String(section),
                                                    QLatin1String(key), value});
        ASSERT_TRUE(host.waitForExit(5000));
    }
    Profile::newPass();
    store.look();
    EXPECT_EQ(told, QStringList{"80"});
    EXPECT_EQ(multipliers, 1);
    store.look();
    EXPECT_EQ(told, QStringList{"80"});
    EXPECT_EQ(multipliers, 1);
    // Our own rewrite of the multiplier file, once seen, is no news.
    p.writeFile(spots::kMultiplierFile, u"SPOT", u"1", u"");
    store.multipliersSeen();
    store.look();
    EXPECT_EQ(multipliers, 1);

    // The ageing drops an old spot from the file: told; a deletion too; nothing left to delete: not told.
    told.clear();
    store.store(u"20", dxDeLine("DL1XYZ", 14030.0, "OLD1", "", 9, 0));
    told.clear();
    EXPECT_EQ(store.live(u"20", 12 * 60, 60).size(), 1u);
    EXPECT_EQ(told, QStringList{"20"});
    EXPECT_TRUE(store.remove(u"20", store.live(u"20", 12 * 60, 60)[0].line));
    EXPECT_FALSE(store.remove(u"20", u"not there"));
    EXPECT_EQ(told, (QStringList{"20", "20"}));
}

TEST(SpotFiles, Ageing)
{
    struct Case { int now, stamp, limit; bool expired; };
    const Case cases[] = {
        {12 * 60, 11 * 60 - 1, 60, true},    // 61 minutes old
        {12 * 60, 11 * 60, 60, false},       // 60 minutes: stays
        {10, 23 * 60 + 55, 60, false},       // 00:10, stamped 23:55: stays
        {10, 22 * 60 + 50, 60, true},        // stamped 22:50: removed
        {12 * 60, 12 * 60 + 3, 60, false},   // three minutes ahead (a fast cluster clock): stays
        {12 * 60, 12 * 60 + 30, 60, true},   // half an hour ahead: read as yesterday's, removed
    };
    for (const Case &c : cases)
        EXPECT_EQ(spots::expired(c.now - c.stamp, c.limit), c.expired) << c.now << " " << c.stamp;
}

TEST(BandMapRules, CorrectionScaleAndLabels)
{
    struct Case { int w, u, expected; };
    for (const Case &c : {Case{20, 100, 0}, Case{20, 80, 40}, Case{20, 10, -20}, Case{50, 100, 0}, Case{50, 60, -30},
                          Case{100, 90, -4}, Case{100, 50, -40}, Case{200, 50, -40}, Case{200, 20, -70},
                          Case{200, 110, 11}, Case{30, 125, 38}, Case{50, 0, 0}})
        EXPECT_EQ(bandmap::SpotKorrekturBerechnen(c.w, c.u), c.expected) << c.w << " " << c.u;

    const bandmap::Geometry g = bandmap::geometryFor(14025, 50, 5000);
    EXPECT_EQ(g.unit, 100);
    EXPECT_DOUBLE_EQ(g.lower, 14000);
    const auto ticks = bandmap::scaleTicks(g);
    ASSERT_EQ(ticks.size(), 51u);
    EXPECT_EQ(ticks[0].label, 14000);
    EXPECT_EQ(ticks[0].length, 30);
    EXPECT_EQ(ticks[5].length, 20);
    EXPECT_EQ(ticks[1].length, 10);
    EXPECT_EQ(ticks[1].y - ticks[0].y, 100);

    // A centre far out of any band still gives its width's ticks, and ends.
    EXPECT_EQ(bandmap::scaleTicks(bandmap::geometryFor(-1.94e22, 50, 5000)).size(), 51u);
    EXPECT_FALSE(bandmap::centreDrawable(-1.94e22 * 1000));

    // Two spots 0.1 kHz apart: labels one line apart, each at least h from the top.
    const auto labels = bandmap::labelPositions({1000, 1010, 3000, 100}, 195);
    EXPECT_EQ(labels, (std::vector<double>{1000, 1195, 3000, 3195}));
    EXPECT_EQ(bandmap::labelPositions({50}, 195), std::vector<double>{195});
}

TEST(BandMapRules, ClickTextsBandsAndWheel)
{
    const bandmap::Geometry g = bandmap::geometryFor(14025, 50, 5000);
    const double y = (14026.3 - g.lower) * g.unit;   // f = round(L + y/U, 1) - 1
    const QString f = bandmap::scaleFrequency(g, y);
    EXPECT_EQ(f, u"14025.3");
    EXPECT_EQ(bandmap::scaleSetFrequency(f, u"20"), u"14.0253");
    EXPECT_EQ(bandmap::scaleRequest(f, u"20"), u"14025.3");
    EXPECT_EQ(bandmap::scaleSetFrequency(QStringLiteral("7025.3"), u"40"), u"07.0253");
    EXPECT_EQ(bandmap::scaleRequest(QStringLiteral("7025.3"), u"40"), u"07025.30");
    EXPECT_EQ(bandmap::scaleSetFrequency(QStringLiteral("144300.0"), u"2"), u"144.3000");
    EXPECT_EQ(bandmap::spotFrequencyText(u"7025.0", u"40"), u"07025.0");
    EXPECT_EQ(bandmap::spotFrequencyText(u"14025.0", u"20"), u"14025.0");
    EXPECT_EQ(bandmap::bandItem(u"20")->other, 14070);   // RTTY: the range starts at 14070
    EXPECT_EQ(bandmap::wheelWidth(12, false), 10);      // 9 is below the limit
    EXPECT_EQ(bandmap::wheelWidth(100, true), 125);
    EXPECT_EQ(bandmap::wheelWidth(480, true), 500);
    EXPECT_EQ(bandmap::validWidth(5), 50);
    EXPECT_EQ(bandmap::validWidth(600), 50);
    EXPECT_TRUE(bandmap::centreDrawable(7025));
    EXPECT_FALSE(bandmap::centreDrawable(8500));
}

} // namespace
