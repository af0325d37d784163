// The transceiver link's own rules, and the link in-process against a
// simulated radio on a real pseudo-terminal.
#include "tests/harness/harness.h"

#include "sidecar/core/stationwindows.h"
#include "common/messagebox.h"
#include "sidecar/trx/link/trxlink.h"

#include <gtest/gtest.h>

using namespace tev;
using namespace testing_support;

namespace {

TEST(TrxRules, BandsSidebandsTransvertersAndPolls)
{
    struct BandCase { const char *frequency, *band; };
    for (const BandCase &b : {BandCase{"14.0253", "20"}, BandCase{"7.0253", "40"}, BandCase{"6.9500", "40"},
                              BandCase{"7.6000", ""}, BandCase{"144.1234", "2"}, BandCase{"1.8300", "160"},
                              BandCase{"432.1000", "70"}, BandCase{"28.1234", "10"}, BandCase{"abc", ""}})
        EXPECT_EQ(trxBand(QString::fromLatin1(b.frequency)), QLatin1String(b.band)) << b.frequency;
    struct SidebandCase { const char *band, *mode; };
    for (const SidebandCase &s : {SidebandCase{"20", "USB"}, SidebandCase{"40", "LSB"}, SidebandCase{"160", "LSB"},
                                  SidebandCase{"2", "USB"}, SidebandCase{"XXX", ""}})
        EXPECT_EQ(TRX_Mode_berechnen(QString::fromLatin1(s.band)), QLatin1String(s.mode)) << s.band;
    EXPECT_EQ(transverterMapped(QStringLiteral("28.1234"), 1, 0), u"144.1234");
    EXPECT_EQ(transverterMapped(QStringLiteral("29.1234"), 1, 1), u"145.1234");   // both on: 2 m wins
    EXPECT_EQ(transverterMapped(QStringLiteral("28.1234"), 0, 1), u"432.1234");
    EXPECT_EQ(transverterMapped(QStringLiteral("14.1234"), 1, 1), u"14.1234");
    struct PollCase { int rate, ms; };
    for (const PollCase &p : {PollCase{1, 350}, PollCase{10, 3500}, PollCase{20, 5000}, PollCase{0, 350}, PollCase{-3, 350}})
        EXPECT_EQ(pollPeriod(p.rate), p.ms) << p.rate;
}

TEST(TrxRules, SamsFrames)
{
    struct Case { const char *frequency, *frame; };
    for (const Case &c : {Case{"14.0253", "FEFE0000000053021400FD"}, Case{"7.0253", "FEFE0000000053020700FD"},
                          Case{"1.8300", "FEFE0000000000830100FD"}, Case{"144.3000", "FEFE0000000000304401FD"},
                          Case{"3.9000", "FEFE0000000000900300FD"},   // 3.9 MHz, not 39 MHz
                          Case{"12345678901", ""}, Case{"1.2", ""}})
        EXPECT_EQ(samsFrame(QString::fromLatin1(c.frequency)).toHex().toUpper(), QByteArray(c.frame)) << c.frequency;
}

// Records what the link does with RTS and DTR.
struct FakeLines final : SerialLines {
    QList<QPair<char, bool>> calls;
    bool rts = false, dtr = false;
    void setRts(bool on) override { rts = on; calls.append({'R', on}); }
    void setDtr(bool on) override { dtr = on; calls.append({'D', on}); }
};

struct LinkOnSimulator {
    TempStation folder;
    std::unique_ptr<ProgramRun> radioRun = startSimulatedRadio(folder, QStringLiteral("kenwood"), QStringLiteral("KENWOOD"));
    ProgramRun &radio = *radioRun;
    Station station{folder.folders(), folder.profile()};
    StationWindows ui{station};
    TrxLink link{station};
    FakeLines lines;
    explicit LinkOnSimulator(const char *rts = "NONE", const char *dtr = "NONE")
    {
        folder.write(QStringLiteral("TRX"), QStringLiteral("TRXRTS"), QString::fromLatin1(rts));
        folder.write(QStringLiteral("TRX"), QStringLiteral("TRXDTR"), QString::fromLatin1(dtr));
        link.setLines(&lines);
        link.TRX_Initialisierung();
    }
    QString trx(const char *key) { return folder.read(QStringLiteral("TRX"), QString::fromLatin1(key)); }
};

TEST(TrxLink, PttFollowsTheRequestOnItsLines)
{
    LinkOnSimulator s("PTT", "ALWAYS ON");
    ASSERT_TRUE(s.link.linkOk());
    EXPECT_FALSE(s.lines.rts);
    s.folder.write(QStringLiteral("TRX"), QStringLiteral("TEV_TRXCONTROL_PTT"), QStringLiteral("1"));
    EXPECT_TRUE(waitUntil([&] { return s.lines.rts; }, 1000));   // the set timer runs every 70 ms
    EXPECT_TRUE(waitUntil([&] { return s.lines.dtr; }, 3000));   // ALWAYS ON, by the supervision
    s.folder.write(QStringLiteral("TRX"), QStringLiteral("TEV_TRXCONTROL_PTT"), QStringLiteral("0"));
    EXPECT_TRUE(waitUntil([&] { return !s.lines.rts; }, 1000));
    EXPECT_TRUE(s.lines.dtr);
    const auto before = s.lines.calls.size();
    s.folder.write(QStringLiteral("TRX"), QStringLiteral("TEV_TRXCONTROL_PTT"), QStringLiteral("7"));   // no change
    waitUntil([] { return false; }, 300);
    for (auto i = before; i < s.lines.calls.size(); ++i)
        EXPECT_NE(s.lines.calls[i].first, 'R');
}

TEST(TrxLink, ModeRequestsAreHeldForTwoTicks)
{
    LinkOnSimulator s;
    ASSERT_TRUE(waitUntil([&] { return s.trx("TEV_TRXCONTROL_FREQUENCY") == u"14.0253"; }, 5000));
    s.folder.write(QStringLiteral("TRX"), QStringLiteral("TEV_TRXCONTROL_SETMODE"), QStringLiteral("CW"));
    ASSERT_TRUE(s.radio.waitForOutput(QStringLiteral(" CW "), 3000));
    EXPECT_EQ(s.trx("TEV_TRXCONTROL_MODE"), u"CW");
    // Right after a mode command: discarded, not delayed.
    s.folder.write(QStringLiteral("TRX"), QStringLiteral("TEV_TRXCONTROL_SETMODE"), QStringLiteral("AM"));
    EXPECT_TRUE(waitUntil([&] { return s.trx("TEV_TRXCONTROL_SETMODE").isEmpty(); }, 3000));
    waitUntil([] { return false; }, 2500);
    EXPECT_FALSE(s.radio.output().contains(u" AM "));
    EXPECT_EQ(s.trx("TEV_TRXCONTROL_MODE"), u"CW");

    // A band map's direct request on VFO 2, and the RIT.
    s.link.TRX_Requests_Execute(QStringLiteral("21025.3"), 2);
    EXPECT_TRUE(s.radio.waitForOutput(QStringLiteral("21025300"), 3000));
    s.link.close();
    EXPECT_EQ(s.trx("TEV_TRXCONTROL_FREQUENCY"), u"");
    EXPECT_EQ(s.trx("TEV_TRXCONTROL_BAND"), u"");
    EXPECT_EQ(s.trx("TEV_TRXCONTROL_MODE"), u"");
}

TEST(TrxLink, CwActivKeepsTheLinkStill)
{
    LinkOnSimulator s;
    EXPECT_EQ(s.folder.read(QStringLiteral("CW-PTT"), QStringLiteral("CW-ACTIV")), u"0");   // the start clears it
    ASSERT_TRUE(waitUntil([&] { return s.trx("TEV_TRXCONTROL_FREQUENCY") == u"14.0253"; }, 5000));
    s.folder.write(QStringLiteral("CW-PTT"), QStringLiteral("CW-ACTIV"), QStringLiteral("1"));
    s.folder.write(QStringLiteral("TRX"), QStringLiteral("TEV_TRXCONTROL_SETFREQUENCY"), QStringLiteral("14.0300"));
    waitUntil([] { return false; }, 1500);
    EXPECT_EQ(s.trx("TEV_TRXCONTROL_SETFREQUENCY"), u"14.0300");   // not served while the host sends CW
    const int polls = s.link.pollsWithoutAnswer();
    waitUntil([] { return false; }, 800);
    EXPECT_EQ(s.link.pollsWithoutAnswer(), polls);                 // and not polled
    s.folder.write(QStringLiteral("CW-PTT"), QStringLiteral("CW-ACTIV"), QStringLiteral("0"));
    EXPECT_TRUE(s.radio.waitForOutput(QStringLiteral("state 14030000"), 3000));
    EXPECT_TRUE(waitUntil([&] { return s.trx("TEV_TRXCONTROL_SETFREQUENCY").isEmpty(); }, 2000));
}

TEST(TrxLink, TheSamsTunerFollowsTheRadio)
{
    TempStation folder;
    ProgramRun tuner(QStringLiteral("radiosim"), {QStringLiteral("--family"), QStringLiteral("icom"), QStringLiteral("--echo"),
                                                  QStringLiteral("--link"), folder.file(QStringLiteral("tuner"))});
    ProgramRun radio(QStringLiteral("radiosim"), {QStringLiteral("--family"), QStringLiteral("kenwood"),
                                                  QStringLiteral("--link"), folder.file(QStringLiteral("radio"))});
    ASSERT_TRUE(tuner.waitForOutput(QStringLiteral("pty "), 5000));
    ASSERT_TRUE(radio.waitForOutput(QStringLiteral("pty "), 5000));
    folder.write(QStringLiteral("TRX"), QStringLiteral("PORT"), folder.file(QStringLiteral("radio")));
    folder.write(QStringLiteral("TRX"), QStringLiteral("TYPE"), QStringLiteral("KENWOOD"));
    folder.write(QStringLiteral("SAMS"), QStringLiteral("PORT"), folder.file(QStringLiteral("tuner")));
    folder.write(QStringLiteral("SAMS"), QStringLiteral("SAMS"), QStringLiteral("1"));
    Station station(folder.folders(), folder.profile());
    StationWindows ui{station};
    TrxLink link(station);
    link.TRX_Initialisierung();
    EXPECT_TRUE(tuner.waitForOutput(QStringLiteral("got fefe0000000053021400fd"), 5000)) << tuner.output().toStdString();
    link.close();
}

TEST(TrxLink, PortThatCannotOpenIsReported)
{
    TempStation folder;
    Station station(folder.folders(), folder.profile());
    StationWindows ui{station};
    TrxLink link(station);
    folder.write(QStringLiteral("TRX"), QStringLiteral("PORT"), folder.file(QStringLiteral("no-such-port")));
    folder.write(QStringLiteral("TRX"), QStringLiteral("TYPE"), QStringLiteral("KENWOOD"));
    clearRecordedBoxes();
    link.TRX_Initialisierung();
    EXPECT_FALSE(link.linkOk());
    EXPECT_EQ(folder.read(QStringLiteral("TRX"), QStringLiteral("TEV_TRXCONTROL")), u"0");
    ASSERT_EQ(recordedBoxes().size(), 1);
    EXPECT_TRUE(recordedBoxes()[0].contains(u"TRX initialization failure: can not open ")) << recordedBoxes()[0].toStdString();
    // NONE: nothing to open, nothing to report.
    folder.write(QStringLiteral("TRX"), QStringLiteral("PORT"), QStringLiteral("NONE"));
    clearRecordedBoxes();
    link.TRX_Initialisierung();
    EXPECT_TRUE(recordedBoxes().isEmpty());
}

} // namespace
