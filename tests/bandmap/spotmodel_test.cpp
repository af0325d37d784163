// The spot model every window shares: the spot line's columns, what a spot
// is to this station, the band map's choice of spots, and the store.
#include "common/profile.h"
#include "sidecar/bandmap/bandmapspots.h"
#include "sidecar/spots/classify.h"
#include "sidecar/spots/spotfiles.h"
#include "tests/harness/harness.h"

#include <QDir>

#include <gtest/gtest.h>

#include <random>

using namespace tev;
using namespace tev::spots;
using namespace testing_support;

namespace {

// Checks SpotLine's columns on a line built by the harness's dxDeLine. The spotter field keeps its
// trailing colon, while the named accessors give trimmed text and the time as minutes of the day:
// 09:07 is 9 * 60 + 7 = 547.
TEST(SpotLineView, FieldsThroughTheColumnTable)
{
    const QString line = dxDeLine("OH2BH-#", 14025.3, "K1ABC", "CW 25 dB", 9, 7);
    const SpotLine spot(line);
    EXPECT_EQ(spot.field(SpotField::Spotter), u"OH2BH-#:");
    EXPECT_EQ(spot.frequencyText(), u"14025.3");
    EXPECT_DOUBLE_EQ(spot.frequency(), 14025.3);
    EXPECT_EQ(spot.dxCall(), u"K1ABC");
    EXPECT_EQ(spot.comment(), u"CW 25 dB");
    EXPECT_EQ(spot.minuteOfDay(), 9 * 60 + 7);
    // A listed line carries its colour code first.
    EXPECT_EQ(SpotLine::listed(QStringLiteral("\\2") + line).dxCall(), u"K1ABC");
    EXPECT_EQ(SpotLine::listed(u"\\").dxCall(), u"");
    // Short and broken lines give what there is.
    struct Case { const char *name; QString line; const char *call, *frequency; int minute; };
    // A line cut at 30 characters still gives the part of the call inside it, "K1AB". One cut at
    // 20 gives "140" of the frequency. In the last case the unreadable hour digits "xx" leave only
    // the minutes, so the minute of day is 12.
    const Case cases[] = {
        {"cut in the call", line.left(30), "K1AB", "14025.3", 0},
        {"cut in the frequency", line.left(20), "", "140", 0},
        {"empty", QString(), "", "", 0},
        {"letters for numbers", QStringLiteral("DX de X:         abcde.f  K1ABC        cq                             xx12Z"), "K1ABC",
         "abcde.f", 12},
    };
    for (const Case &c : cases) {
        // The trace names the case, so a failure among the shared expectations shows which line
        // broke.
        SCOPED_TRACE(c.name);
        const SpotLine s(c.line);
        EXPECT_EQ(s.dxCall(), QLatin1String(c.call));
        EXPECT_EQ(s.frequencyText(), QLatin1String(c.frequency));
        EXPECT_EQ(s.minuteOfDay(), c.minute);
    }
}

// The value a spot is read into once: whole hertz, the band of the band
// files, the spotter as the filter asks it.
TEST(SpotLineView, ASpotReadOnce)
{
    // The spotter is read in capitals ("oh2bh-#" gives "OH2BH-#"). The hertz are the kHz times
    // 1000, so 14025.3 gives 14025300. A frequency outside every band, such as 12345 kHz, gets
    // "XXX", and one that is no number gives 0 hertz.
    struct Case { QString line; const char *spotter; qint64 hertz; const char *band; };
    const Case cases[] = {
        {dxDeLine("oh2bh-#", 14025.3, "K1ABC", "CW 25 dB", 9, 7), "OH2BH-#", 14025300, "20"},
        {dxDeLine("DL1XYZ", 1830.0, "OK1AB", "", 23, 59), "DL1XYZ", 1830000, "160"},
        {dxDeLine("DL1XYZ", 12345.0, "OK1CD", "", 0, 0), "DL1XYZ", 12345000, "XXX"},
        {QStringLiteral("DX de X:         abcde.f  K1ABC        cq                             xx12Z"), "X", 0, "XXX"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        const Spot spot = Spot::read(c.line);
        EXPECT_EQ(spot.spotter, QLatin1String(c.spotter));
        EXPECT_EQ(spot.hertz, c.hertz);
        EXPECT_EQ(spot.band, QLatin1String(c.band));
        // Spot must agree with SpotLine on the fields both read, and it keeps the line unchanged.
        EXPECT_EQ(spot.dxCall, SpotLine(c.line).dxCall());
        EXPECT_EQ(spot.minuteOfDay, SpotLine(c.line).minuteOfDay());
        EXPECT_EQ(spot.line, c.line);
    }
}

// The status numbers as these cases use them: 0 means no worked list, 1 new, 2 worked on another
// band, 3 dupe. Only statuses 1 and 2 become Multiplier when the callback says needed, and cqRun
// wins over every status.
TEST(SpotClass, KindsColoursCodesAndSwitches)
{
    struct Case {
        const char *name;
        int status;
        bool cqRun, needed;
        SpotKind kind;
        int colour;           // band map palette: 0 black, 2 green, 12 red, 9 blue, 13 magenta
        const char16_t *code; // cluster list
    };
    const Case cases[] = {
        {"no worked list", 0, false, true, SpotKind::NoLog, 0, u""},
        {"new", 1, false, false, SpotKind::New, 0, u"\\0"},
        {"worked on another band", 2, false, false, SpotKind::OtherBand, 2, u"\\2"},
        {"dupe is red", 3, false, false, SpotKind::Dupe, 12, u"\\C"},
        {"a dupe is never a multiplier", 3, false, true, SpotKind::Dupe, 12, u"\\C"},
        {"needed multiplier is blue", 1, false, true, SpotKind::Multiplier, 9, u"\\9"},
        {"needed on another band is blue", 2, false, true, SpotKind::Multiplier, 9, u"\\9"},
        {"own CQ mark", 3, true, true, SpotKind::CqRun, 13, u""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int asked = 0;
        // The needed question is a counting callback, so the test can see when classifySpot asks
        // it.
        const SpotKind kind = classifySpot(c.status, c.cqRun, [&] {
            ++asked;
            return c.needed;
        });
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(bandMapColour(kind), c.colour);
        EXPECT_EQ(clusterColourCode(kind), QStringView(c.code));
        // It is asked exactly once for statuses 1 and 2 without cqRun, and never for NoLog, dupes
        // or the CQ mark.
        EXPECT_EQ(asked, (c.status == 1 || c.status == 2) && !c.cqRun ? 1 : 0);   // the files are read only when it matters
    }
    // By these checks, the first switch shows OtherBand, the second Multiplier and the third Dupe.
    // NoLog and CqRun are shown even with all switches off, and New is hidden then.
    const ShowSwitches none{false, false, false};
    for (SpotKind always : {SpotKind::NoLog, SpotKind::CqRun})
        EXPECT_TRUE(shownOnBandMap(always, none));
    EXPECT_FALSE(shownOnBandMap(SpotKind::New, none));
    EXPECT_TRUE(shownOnBandMap(SpotKind::OtherBand, {true, false, false}));
    EXPECT_TRUE(shownOnBandMap(SpotKind::Multiplier, {false, true, false}));
    // Each switch governs its own kind only: the first and third on still hide a Multiplier.
    EXPECT_FALSE(shownOnBandMap(SpotKind::Multiplier, {true, false, true}));
    EXPECT_TRUE(shownOnBandMap(SpotKind::Dupe, {false, false, true}));
    EXPECT_FALSE(shownOnBandMap(SpotKind::Dupe, {true, true, false}));
}

// A map of 14000-14050 kHz around 14025.0 at 12:00, with a worked list.
struct MapCase {
    bandmap::MapView view;
    bandmap::SpotJudge judge;
    std::vector<QString> asked;   // calls the multiplier test was asked about
    // DUPE1 counts as worked (3) and OTHER1 as worked on another band (2); every other call is new
    // (1). The multiplier callback records each call it is asked about in asked and answers yes
    // for calls starting with "MULT".
    MapCase()
    {
        view.lower = 14000;
        view.width = 50;
        view.centre = 14025.0;
        view.now = 12 * 60;
        view.contestBand = true;
        view.callTakeover = true;
        view.ownCall = QStringLiteral("DL7TEV");
        judge.workedStatus = [](const QString &call) {
            return call == u"DUPE1" ? 3 : call == u"OTHER1" ? 2 : 1;
        };
        // The lambda reaches asked through this, so the calls are recorded in the object that
        // built the judge.
        judge.neededMultiplier = [this](const QString &call, const QString &) {
            asked.push_back(call);
            return call.startsWith(u"MULT");
        };
    }
    // Each pair becomes a LiveSpot with slots counted from 1 in the given order, spotted by
    // DL1XYZ. The default 11:00 is one hour before view.now, which is 12:00.
    bandmap::MapSpots run(const std::vector<std::pair<const char *, double>> &spots, int hour = 11, int minute = 0)
    {
        std::vector<LiveSpot> live;
        int slot = 0;
        for (const auto &[call, kHz] : spots)
            live.push_back({++slot, dxDeLine("DL1XYZ", kHz, call, "", hour, minute)});
        return bandmap::spotsOnMap(live, view, judge);
    }
};

// The spots come back sorted by frequency, not in input order. EDGE1 on the lower edge, 14000.0,
// and FAR1 at 14060 beyond 14050 are left out.
TEST(BandMapModel, OrderRangeKindsAndFreshMarks)
{
    MapCase m;
    const bandmap::MapSpots r = m.run({{"DUPE1", 14030.0}, {"NEW1", 14010.5}, {"OTHER1", 14020.0}, {"MULT1", 14001.0},
                                       {"CQ-RUN", 14040.0}, {"FAR1", 14060.0}, {"EDGE1", 14000.0}});
    std::vector<std::pair<QString, SpotKind>> got;
    for (const bandmap::MapSpot &s : r.spots)
        got.emplace_back(s.shown, s.kind);
    const std::vector<std::pair<QString, SpotKind>> want{
        {QStringLiteral("MULT1"), SpotKind::Multiplier}, {QStringLiteral("NEW1"), SpotKind::New},
        {QStringLiteral("OTHER1"), SpotKind::OtherBand}, {QStringLiteral("DUPE1"), SpotKind::Dupe},
        {QStringLiteral("CQ-RUN"), SpotKind::CqRun}};
    EXPECT_EQ(got, want);   // by frequency; the edge and the spot beyond it are not drawn
    // The multiplier callback is asked in frequency order and only for status 1 or 2. DUPE1 is not
    // asked, and neither is CQ-RUN, although workedStatus gives it 1.
    EXPECT_EQ(m.asked, (std::vector<QString>{QStringLiteral("MULT1"), QStringLiteral("NEW1"), QStringLiteral("OTHER1")}));

    // Fresh (less than five minutes old) spots carry "*", the CQ mark never.
    const bandmap::MapSpots fresh = m.run({{"NEW1", 14010.0}, {"CQ-RUN", 14011.0}, {"OLD1", 14012.0}}, 11, 56);
    EXPECT_EQ(fresh.spots.at(0).shown, u"NEW1*");
    EXPECT_EQ(fresh.spots.at(1).shown, u"CQ-RUN");

    // A band the contest does not count asks for no multiplier.
    m.view.contestBand = false;
    m.asked.clear();
    EXPECT_EQ(m.run({{"MULT1", 14001.0}}).spots.at(0).kind, SpotKind::New);
    EXPECT_TRUE(m.asked.empty());

    // The show switches.
    m.view.contestBand = true;
    // Only the multiplier switch is on: the multiplier and the always-shown CQ mark remain, and
    // DUPE1 and NEW1 are dropped.
    m.view.show = {false, true, false};
    const bandmap::MapSpots multis = m.run({{"DUPE1", 14030.0}, {"NEW1", 14010.5}, {"MULT1", 14001.0}, {"CQ-RUN", 14040.0}});
    ASSERT_EQ(multis.spots.size(), 2u);
    EXPECT_EQ(multis.spots[0].kind, SpotKind::Multiplier);
    EXPECT_EQ(multis.spots[1].kind, SpotKind::CqRun);
}

// The centre is 14025.0. A call within 0.1 kHz either side is offered as takeover, and one 0.2 kHz
// off is not. An empty enabled keeps MapCase's callTakeover, which is true.
TEST(BandMapModel, CallTakeoverWithinATenthOfTheCentre)
{
    struct Case { const char *name, *call; double kHz; bool takeover; std::optional<bool> enabled; };
    const Case cases[] = {
        {"on the centre", "K1ABC", 14025.0, true, {}},
        {"0.1 kHz above", "K1ABC", 14025.1, true, {}},
        {"0.1 kHz below", "K1ABC", 14024.9, true, {}},
        {"0.2 kHz off", "K1ABC", 14025.2, false, {}},
        {"1 kHz off", "K1ABC", 14026.0, false, {}},
        {"a dupe", "DUPE1", 14025.0, false, {}},
        {"the own call", "DL7TEV", 14025.0, false, {}},
        {"the CQ mark", "CQ-RUN", 14025.0, false, {}},
        {"switched off", "K1ABC", 14025.0, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh MapCase for each case, so switches and asked calls do not carry over.
        MapCase m;
        if (c.enabled)
            m.view.callTakeover = *c.enabled;
        const bandmap::MapSpots r = m.run({{c.call, c.kHz}});
        EXPECT_EQ(r.takeover.has_value(), c.takeover);
        if (c.takeover) {
            EXPECT_EQ(*r.takeover, QLatin1String(c.call));
        }
    }
}

// The slot rules as a plain scan of the 350 slots, the reference the
// indexed store must agree with on every step.
int referenceStore(const Profile &p, const QString &band, const QString &line, int randomSlot)
{
    const QString file = bandFile(band);
    // The call is read at column 26 for 12 characters and the frequency at column 15 for 10, both
    // trimmed.
    const QStringView call = QStringView(line).mid(26, 12).trimmed(), freq = QStringView(line).mid(15, 10).trimmed();
    int sameCall = 0, sameFrequency = 0, free = 0;
    // Only the first free slot and the first same-frequency slot are noted. The scan runs on until
    // a same-call slot is found, so a same call later in the file still beats an earlier same
    // frequency.
    for (int slot = 1; slot <= kSlots && !sameCall; ++slot) {
        const QString raw = p.readFile(file, band, QString::number(slot), u"");
        // A slot holding only blanks counts as free.
        const QStringView value = QStringView(raw).trimmed();
        if (value.isEmpty()) {
            if (!free)
                free = slot;
        } else if (value.mid(26, 12).trimmed() == call) {
            sameCall = slot;
        } else if (!sameFrequency && value.mid(15, 10).trimmed() == freq) {
            sameFrequency = slot;
        }
    }
    // Same call first, then same frequency, then the first free slot, then randomSlot once all
    // slots are taken. With slot 1 free, slot 2 on the same frequency and slot 3 with the same
    // call, the line goes to slot 3.
    const int slot = sameCall ? sameCall : sameFrequency ? sameFrequency : free ? free : randomSlot;
    p.writeFile(file, band, QString::number(slot), line);
    return slot;
}

TEST(SpotStore, SlotRulesAgreeWithAScanWhateverElseWrites)
{
    // The whole run is done with Profile writes at once and again with them deferred through
    // followEventLoop. Each run uses its own two stations, so the indexed store and the scan never
    // share a file.
    for (const bool deferred : {false, true}) {
        SCOPED_TRACE(deferred ? "writes deferred to the end of a pass" : "writes at once");
        TempStation indexed(false), scanned(false);
        QDir(indexed.path()).mkpath(QStringLiteral("Temp"));
        QDir(scanned.path()).mkpath(QStringLiteral("Temp"));
        Profile::followEventLoop(deferred);
        // Fixed seeds make a failing step repeat on the next run.
        std::mt19937 random(deferred ? 7 : 3);
        auto pick = [&](int n) { return int(random() % unsigned(n)); };
        const QString file = bandFile(u"20");
        for (int step = 0; step < 2000; ++step) {
            // Values 0 to 15 (four steps in five) store a spot, 16 to 18 clear a slot and 19
            // writes a foreign line.
            const int what = pick(20);
            if (what < 16) {
                // Spots: first many different ones (the file fills up), then
                // calls and frequencies that meet again.
                const int pool = step < 900 ? 600 : 40;
                const QByteArray call = "K" + QByteArray::number(pick(pool)) + "A";
                const double kHz = 14000 + pick(pool) / 10.0;
                const QString line = dxDeLine("DL1XYZ", kHz, call.constData(), "", 12, 0);
                // One random slot is drawn and handed to both sides, so the full-file fallback
                // agrees. storeSpot's callback ignores its argument.
                const int randomSlot = 1 + pick(kSlots);
                const int got = storeSpot(indexed.profile(), u"20", line, [&](int) { return randomSlot; });
                const int want = referenceStore(scanned.profile(), QStringLiteral("20"), line, randomSlot);
                ASSERT_EQ(got, want) << "step " << step;
            } else {
                // Somebody else: the band map's ageing or the host clears a
                // slot, or writes a line of its own.
                const QString key = QString::number(1 + pick(kSlots));
                const QString value = what < 19 ? QString()
                                                : dxDeLine("HOST", 14000 + pick(40) / 10.0, "K1HOST", "", 12, 0);
                // The same foreign write goes to both stations, so the indexed store must notice
                // writes it did not make.
                indexed.profile().writeFile(file, u"20", key, value);
                scanned.profile().writeFile(file, u"20", key, value);
            }
            // In deferred mode a new pass begins about one step in ten, so lookups meet writes
            // that are still pending.
            if (deferred && pick(10) == 0)
                Profile::newPass();
        }
        // Writes go back to being immediate before all kSlots slots of the two files are compared.
        Profile::followEventLoop(false);
        for (int slot = 1; slot <= kSlots; ++slot)
            ASSERT_EQ(indexed.profile().readFile(file, u"20", QString::number(slot), u""),
                      scanned.profile().readFile(file, u"20", QString::number(slot), u""))
                << "slot " << slot;
    }
}

TEST(SpotStore, LiveSpotsRemovalAndTheSecondRadio)
{
    TempStation station(false);
    const Profile &p = station.profile();
    const QString file = bandFile(u"20");
    p.writeFile(file, u"20", u"3", dxDeLine("DL1XYZ", 14010.0, "K1ABC", "", 11, 50));
    p.writeFile(file, u"20", u"7", dxDeLine("DL1XYZ", 14020.0, "K2ABC", "", 10, 0));    // two hours old
    p.writeFile(file, u"20", u"9", QStringLiteral("   ") + dxDeLine("DL1XYZ", 14030.0, "K3ABC", "", 11, 58));
    // At 12:00 with a 60-minute limit, slot 3 (11:50) and slot 9 (11:58) stay, and slot 7 (10:00)
    // is dropped. The result is in slot order, and slot 9's leading blanks are trimmed off.
    const std::vector<LiveSpot> live = liveSpots(p, u"20", 12 * 60, 60);
    ASSERT_EQ(live.size(), 2u);
    EXPECT_EQ(live[0].slot, 3);
    EXPECT_EQ(live[1].slot, 9);
    EXPECT_TRUE(live[1].line.startsWith(u"DX de"));   // trimmed
    EXPECT_EQ(p.readFile(file, u"20", u"7", u"-"), u"");   // the old one is gone from the file

    // A line that differs from the stored one only in the call removes nothing.
    EXPECT_FALSE(removeSpot(p, u"20", dxDeLine("DL1XYZ", 14010.0, "K9ZZZ", "", 11, 50)));
    EXPECT_TRUE(removeSpot(p, u"20", live[0].line));
    EXPECT_EQ(p.readFile(file, u"20", u"3", u"-"), u"");

    // The hand-over writes section TO-SUB of so2r.ini. C1 holds the command chosen by the flag, C2
    // the frequency and C3 the call.
    handToSecondRadio(p, QStringLiteral("14030.0"), QStringLiteral("K3ABC"), true);
    EXPECT_EQ(p.readFile(u"so2r.ini", u"TO-SUB", u"C1", u""), u"SPOTSETZEN");
    EXPECT_EQ(p.readFile(u"so2r.ini", u"TO-SUB", u"C2", u""), u"14030.0");
    EXPECT_EQ(p.readFile(u"so2r.ini", u"TO-SUB", u"C3", u""), u"K3ABC");
    // With the flag false only C1 and C2 are written, so C3 still holds K3ABC.
    handToSecondRadio(p, QStringLiteral("14031.0"), QStringLiteral("K4ABC"), false);
    EXPECT_EQ(p.readFile(u"so2r.ini", u"TO-SUB", u"C1", u""), u"FREQUENZSETZEN");
    EXPECT_EQ(p.readFile(u"so2r.ini", u"TO-SUB", u"C3", u""), u"K3ABC");   // the call is only handed with the spot
}

} // namespace
