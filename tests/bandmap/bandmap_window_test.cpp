// A band map window offscreen, with real spot files, clicks and the wheel;
// tuning goes to a simulated radio through the real link.
#include "sidecar/bandmap/ui/bandmap.h"
#include "sidecar/bandmap/ui/bandmapsetup.h"
#include "sidecar/core/stationwindows.h"
#include "sidecar/spots/spotfiles.h"
#include "sidecar/trx/link/trxlink.h"
#include "sidecar/trx/ui/trxwindows.h"
#include "tests/harness/harness.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

using namespace tev;
using namespace testing_support;

namespace {

QString spotAt(const char *call, double kHz, int minutesAgo = 10)
{
    const QTime t = QDateTime::currentDateTimeUtc().time().addSecs(-60 * minutesAgo);
    return dxDeLine("DL1XYZ", kHz, call, "CQ", t.hour(), t.minute());
}

struct Shack {
    TempStation folder;
    Station station{folder.folders(), folder.profile()};
    StationWindows ui{station};
    std::unique_ptr<BandMap> map;

    Shack(const char *mhz, const char *band, const char *mode = "CW")
    {
        const Profile &p = folder.profile();
        p.write(u"LASTSETUP", u"LASTFREQUENCY", QString::fromLatin1(mhz));
        p.write(u"LASTSETUP", u"LASTBAND", QString::fromLatin1(band));
        p.write(u"LASTSETUP", u"LASTMODE", QString::fromLatin1(mode));
        p.write(u"LASTSETUP", u"ACTUAL-UTC", QDateTime::currentDateTimeUtc().toString(QStringLiteral("HH:mm")));
        p.write(u"LASTSETUP", u"LOGFILE", u"NOLOG.log");
        station.host.refresh(p, station.SO2R_Mode);
        station.settings = Start_Settings(p);
    }
    void open()
    {
        map = std::make_unique<BandMap>(1, ui.station, ui.tuner(), [] {});
        map->resize(200, 500);
        map->show();
        map->FrequenzUndBalkenAusgeben();
    }
    void spot(const QString &line, const char *band)
    {
        spots::storeSpot(folder.profile(), QString::fromLatin1(band), line);
    }
    // The pixel of a drawn spot's label, right of the bar.
    QPoint labelPixel(const QString &call)
    {
        for (const BandMap::Hit &h : map->hits())
            if (spots::dxCall(h.line) == call)
                return QPoint(map->canvas()->width() * 200 / 300, int((h.labelY + 60) / map->twipsPerPixel()));
        ADD_FAILURE() << "no spot " << call.toStdString() << " drawn";
        return {};
    }
    bool drawn(const QString &call)
    {
        for (const BandMap::Hit &h : map->hits())
            if (spots::dxCall(h.line) == call)
                return true;
        return false;
    }
};

TEST(BandMapWindow, DrawsTheSpotsInItsRange)
{
    Shack s("7.025", "40");
    s.spot(spotAt("OK1AB", 7025.0), "40");
    s.spot(spotAt("OK1CD", 7025.1), "40");
    s.spot(spotAt("EDGE1", 7000.0), "40");   // exactly on the lower edge (W 50 around 7025)
    s.spot(spotAt("EDGE2", 7050.0), "40");   // and the upper one
    s.spot(spotAt("OLD1", 7030.0, 61), "40");
    s.open();
    EXPECT_EQ(s.map->windowTitle(), u" TRX BandMap 1");
    EXPECT_TRUE(s.drawn(QStringLiteral("OK1AB")));
    EXPECT_TRUE(s.drawn(QStringLiteral("OK1CD")));
    EXPECT_FALSE(s.drawn(QStringLiteral("EDGE1")));
    EXPECT_FALSE(s.drawn(QStringLiteral("EDGE2")));
    EXPECT_FALSE(s.drawn(QStringLiteral("OLD1")));   // aged out of the file as well
    for (int slot = 1; slot <= 5; ++slot)
        EXPECT_NE(spots::dxCall(s.folder.profile().readFile(u"Temp\\bandmap40.ini", u"40", QString::number(slot), u"")), u"OLD1");
    // 0.1 kHz apart: the second label one text line below the first.
    int a = 0, b = 0;
    for (const BandMap::Hit &h : s.map->hits())
        (spots::dxCall(h.line) == u"OK1AB" ? a : b) = h.labelY;
    EXPECT_GT(b - a, 100);
    EXPECT_LT(b - a, 400);
    EXPECT_EQ(s.folder.profile().readFile(u"bandmap.ini", u"SETUP", u"MAP1-RUNNING", u""), u"1");
    // A busy feed: a new spot right after a drawing waits for the first tick
    // a second later, and is drawn then.
    s.map->FrequenzUndBalkenAusgeben();
    s.ui.station.spots.store(u"40", spotAt("NEW1", 7026.0));
    s.map->Timer1_Timer();
    EXPECT_FALSE(s.drawn(QStringLiteral("NEW1")));
    EXPECT_TRUE(waitUntil([&] { return s.drawn(QStringLiteral("NEW1")); }, 3000));
    // Closed, it says so in its running key.
    s.map->close();
    EXPECT_EQ(s.folder.profile().readFile(u"bandmap.ini", u"SETUP", u"MAP1-RUNNING", u""), u"0");
}

TEST(BandMapWindow, ClicksTuneTheRadio)
{
    Shack s("7.025", "40");
    const auto radioRun = startSimulatedRadio(s.folder, QStringLiteral("kenwood"), QStringLiteral("KENWOOD"));
    ProgramRun &radio = *radioRun;
    // The map is open before the link is installed: the tuner it keeps still reaches the link.
    s.spot(spotAt("OK1AB", 7025.0), "40");
    s.open();
    // The link's timers stay off: the test polls, so nothing is served behind its back.
    LinkTiming manual;
    manual.timers = false;
    installTransceiverLink(s.ui, manual);
    TrxLink &link = *s.ui.trx();
    link.TRX_Initialisierung();
    auto publishes = [&](const char *frequency) {
        return waitUntil([&] {
            link.readTick();
            return s.folder.read(QStringLiteral("TRX"), QStringLiteral("TEV_TRXCONTROL_FREQUENCY")) == QLatin1String(frequency);
        }, 4000);
    };
    ASSERT_TRUE(publishes("14.0253"));

    QTest::mouseClick(s.map->canvas(), Qt::LeftButton, {}, s.labelPixel(QStringLiteral("OK1AB")));
    EXPECT_EQ(s.folder.profile().readFile(u"bandmap.ini", u"SPOT", u"FREQUENCY", u""), u"07025.0");
    EXPECT_EQ(s.folder.profile().readFile(u"bandmap.ini", u"SPOT", u"CALL", u""), u"OK1AB");
    ASSERT_TRUE(radio.waitForOutput(QStringLiteral("state 7025000"), 3000)) << radio.output().toStdString();
    // The radio reports the new frequency; with the host following it, so does the band map.
    ASSERT_TRUE(publishes("7.0250"));
    s.folder.profile().write(u"LASTSETUP", u"LASTFREQUENCY", u"7.0250");
    s.map->Timer1_Timer();
    EXPECT_DOUBLE_EQ(s.map->geometry().centre, 7025.0);

    // The scale: 14025.3 kHz on 20 m.
    s.folder.profile().write(u"LASTSETUP", u"LASTFREQUENCY", u"14.025");
    s.folder.profile().write(u"LASTSETUP", u"LASTBAND", u"20");
    s.map->Timer1_Timer();
    const bandmap::Geometry g = s.map->geometry();
    const double y = (14026.3 - g.lower) * g.unit / s.map->twipsPerPixel();
    QTest::mouseClick(s.map->canvas(), Qt::LeftButton, {}, QPoint(10, int(std::lround(y))));
    // Tuned at once, and asked for once more through TRX for the link's next tick.
    EXPECT_EQ(s.folder.read(QStringLiteral("TRX"), QStringLiteral("TEV_TRXCONTROL_SETFREQUENCY")), u"14.0253");
    EXPECT_EQ(s.folder.profile().readFile(u"bandmap.ini", u"SPOT", u"FREQUENCY", u""), u"14025.3");
    EXPECT_TRUE(radio.waitForOutput(QStringLiteral("state 14025300"), 3000));
    link.setTick();
    EXPECT_EQ(s.folder.read(QStringLiteral("TRX"), QStringLiteral("TEV_TRXCONTROL_SETFREQUENCY")), u"");
    link.close();
}

TEST(BandMapWindow, PopUpItemsAndTheWheel)
{
    Shack s("14.025", "20");
    s.spot(spotAt("K1ABC", 14025.0), "20");
    s.open();
    const QPoint at = s.labelPixel(QStringLiteral("K1ABC"));
    s.map->pressAt(at, Qt::NoButton);   // selects without tuning
    // The cluster replaced the spot meanwhile: "Delete Spot" deletes nothing.
    s.spot(spotAt("K1ABC", 14026.0), "20");
    s.map->deleteSelectedSpot();
    EXPECT_EQ(spots::dxCall(s.folder.profile().readFile(u"Temp\\bandmap20.ini", u"20", u"1", u"")), u"K1ABC");
    s.map->FrequenzUndBalkenAusgeben();
    s.map->pressAt(s.labelPixel(QStringLiteral("K1ABC")), Qt::NoButton);
    s.map->deleteSelectedSpot();
    EXPECT_EQ(s.folder.profile().readFile(u"Temp\\bandmap20.ini", u"20", u"1", u"x"), u"");

    // The last selection goes to the second radio of the SO2R pair.
    s.map->selectedToSo2r(true);
    EXPECT_EQ(s.folder.profile().readFile(u"so2r.ini", u"TO-SUB", u"C1", u""), u"SPOTSETZEN");
    EXPECT_EQ(s.folder.profile().readFile(u"so2r.ini", u"TO-SUB", u"C2", u""), u"14026.0");
    EXPECT_EQ(s.folder.profile().readFile(u"so2r.ini", u"TO-SUB", u"C3", u""), u"K1ABC");

    // The wheel: two notches at once narrow, like a turn towards the operator.
    s.folder.profile().writeFile(u"bandmap.ini", u"SETUP1", u"WIDTH-KHZ-CW", u"100");
    s.map->ZweiSek_Timer();
    QWheelEvent two(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 240), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(s.map->canvas(), &two);
    EXPECT_EQ(s.folder.profile().readFile(u"bandmap.ini", u"SETUP1", u"WIDTH-KHZ-CW", u""), u"75");
    QWheelEvent one(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(s.map->canvas(), &one);
    EXPECT_EQ(s.folder.profile().readFile(u"bandmap.ini", u"SETUP1", u"WIDTH-KHZ-CW", u""), u"94");

    // A second band map took its own width last; the first has the focus:
    // the wheel widens the first from its own width.
    s.folder.profile().writeFile(u"bandmap.ini", u"SETUP2", u"WIDTH-KHZ-CW", u"250");
    BandMap second(2, s.ui.station, s.ui.tuner(), [] {});
    second.ZweiSek_Timer();
    s.folder.profile().writeFile(u"bandmap.ini", u"SETUP", u"FOCUS", u"1");
    QCoreApplication::sendEvent(s.map->canvas(), &one);
    EXPECT_EQ(s.folder.profile().readFile(u"bandmap.ini", u"SETUP1", u"WIDTH-KHZ-CW", u""), u"118");
    EXPECT_EQ(s.folder.profile().readFile(u"bandmap.ini", u"SETUP2", u"WIDTH-KHZ-CW", u""), u"250");
    second.close();

    // The setup window writes its map's section; a width outside 10 to 500 gives the default.
    auto *setup = new BandMapSetup(1, s.ui.station, mmttyShade(s.ui));
    auto *cw = setup->findChild<QComboBox *>(QStringLiteral("BW_CW"));
    ASSERT_NE(cw, nullptr);
    EXPECT_EQ(cw->currentText(), u"118");
    cw->setCurrentText(QStringLiteral("600"));
    setup->findChild<QCheckBox *>(QStringLiteral("ShowDupe"))->setChecked(true);
    setup->accept();
    EXPECT_EQ(s.folder.profile().readFile(u"bandmap.ini", u"SETUP1", u"WIDTH-KHZ-CW", u""), u"50");
    EXPECT_EQ(s.folder.profile().readFile(u"bandmap.ini", u"SETUP1", u"SHOWDUPE", u""), u"1");
    EXPECT_EQ(s.folder.profile().readFile(u"bandmap.ini", u"SETUP2", u"SHOWDUPE", u"none"), u"none");
}

TEST(BandMapWindow, SecondStationOfAnSo2rPairAndCwActiv)
{
    Shack s("14.025", "20");
    s.folder.write(QStringLiteral("NETWORK"), QStringLiteral("SO2R"), QStringLiteral("1"));
    s.open();
    int so2rItems = 0;
    for (QAction *a : s.map->popup()->actions())
        so2rItems += a->text().contains(u"SO2R") && a->isVisible();
    EXPECT_EQ(so2rItems, 0);

    const int before = s.map->redraws();
    s.folder.write(QStringLiteral("CW-PTT"), QStringLiteral("CW-ACTIV"), QStringLiteral("1"));
    s.spot(spotAt("K1ABC", 14025.0), "20");
    s.folder.profile().write(u"LASTSETUP", u"LASTFREQUENCY", u"14.030");
    s.map->Timer1_Timer();
    s.map->ZweiSek_Timer();
    EXPECT_EQ(s.map->redraws(), before);
    s.folder.write(QStringLiteral("CW-PTT"), QStringLiteral("CW-ACTIV"), QStringLiteral("0"));
    s.map->Timer1_Timer();
    EXPECT_GT(s.map->redraws(), before);
}

TEST(BandMapWindow, BrokenBandFilesDoNotHurt)
{
    Shack s("14.025", "20");
    const Profile &p = s.folder.profile();
    const QStringList junk{QStringLiteral("garbage"), QStringLiteral("DX de"), QString(10000, u'x'),
                           QStringLiteral("DX de X:      abcdefghij  K1ABC                                             xxyyZ"),
                           QString(75, u'\x01'), spotAt("GOOD1", 14030.0)};
    for (int i = 0; i < junk.size(); ++i)
        p.writeFile(u"Temp\\bandmap20.ini", u"20", QString::number(i + 1), junk[i]);
    s.open();
    EXPECT_TRUE(s.drawn(QStringLiteral("GOOD1")));
    EXPECT_LE(s.map->hits().size(), 2u);

    // Settings no radio gives: the map keeps its place and its timers turn.
    p.write(u"LASTSETUP", u"LASTFREQUENCY", u"-19400000000000000000000");
    p.write(u"LASTSETUP", u"ACTUAL-UTC", u":6066666666");
    for (int tick = 0; tick < 3; ++tick) {
        s.map->Timer1_Timer();
        s.map->ZweiSek_Timer();
    }
    EXPECT_TRUE(s.drawn(QStringLiteral("GOOD1")));
    p.write(u"LASTSETUP", u"ACTUAL-UTC", u"99999999999:99");
    s.map->FrequenzUndBalkenAusgeben();
    EXPECT_TRUE(s.drawn(QStringLiteral("GOOD1")));
}

} // namespace
