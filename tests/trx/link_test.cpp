// The transceiver link's own rules, and the link in-process against a
// simulated radio on a real pseudo-terminal.
#include "common/messagebox.h"
#include "sidecar/core/stationwindows.h"
#include "sidecar/trx/link/trxlink.h"
#include "sidecar/trx/ui/trxwindows.h"
#include "tests/harness/harness.h"

#include <gtest/gtest.h>

#include <csignal>

using namespace tev;
using namespace testing_support;

namespace {

// Checks the link's pure rules with no port open: reading the radio's megahertz text into hertz
// and back, the band of a frequency, the sideband of a band, the transverter mapping and the poll
// period.
TEST(TrxRules, BandsSidebandsTransvertersAndPolls)
{
    // What the families report, in hertz and back; anything else is no frequency.
    struct ReadCase { const char *reported; std::optional<Hertz> hz; const char *text; };
    for (const ReadCase &r : {ReadCase{"14.0253", 14025300, "14.0253"}, ReadCase{"07.0253", 7025300, "7.0253"},
                              ReadCase{"144.1234", 144123400, "144.1234"}, ReadCase{"1.8", 1800000, "1.8000"},
                              ReadCase{"abc", std::nullopt, ""}, ReadCase{"14.02.53", std::nullopt, ""},
                              ReadCase{"", std::nullopt, ""}, ReadCase{".", std::nullopt, ""},
                              // thirteen digits of megahertz overflowed the hertz before
                              ReadCase{"9999999999999.9", std::nullopt, ""}, ReadCase{"1000000.0", 1'000'000'000'000, "1000000.0000"}}) {
        SCOPED_TRACE(r.reported);
        // reportedHertz returns an optional, and the text round trip is checked only when a value
        // came back. For example "07.0253" comes back as "7.0253" with the leading zero gone,
        // "1.8" is padded to four decimals as "1.8000", and "1000000.0" still fits as 10^12 Hz.
        EXPECT_EQ(reportedHertz(QString::fromLatin1(r.reported)), r.hz);
        if (r.hz) {
            EXPECT_EQ(frequencyText(*r.hz), QLatin1String(r.text));
        }
    }
    struct BandCase { const char *frequency, *band; };
    // The band edges are tested on both sides: 7.5009 MHz is still "40" while 7.5010 MHz has no
    // band, and 6.95 MHz also counts as 40. A frequency with no band gives an empty text, not an
    // error.
    for (const BandCase &b : {BandCase{"14.0253", "20"}, BandCase{"7.0253", "40"}, BandCase{"6.9500", "40"},
                              BandCase{"7.6000", ""}, BandCase{"144.1234", "2"}, BandCase{"1.8300", "160"},
                              BandCase{"432.1000", "70"}, BandCase{"28.1234", "10"}, BandCase{"7.5009", "40"},
                              BandCase{"7.5010", ""}})
        EXPECT_EQ(trxBand(*reportedHertz(QString::fromLatin1(b.frequency))), QLatin1String(b.band)) << b.frequency;
    struct SidebandCase { const char *band, *mode; };
    // The inputs are band texts as trxBand produces them. 20 m and 2 m get USB, while 40 m and 160
    // m get LSB. A band it does not know, "XXX", gets an empty mode.
    for (const SidebandCase &s : {SidebandCase{"20", "USB"}, SidebandCase{"40", "LSB"}, SidebandCase{"160", "LSB"},
                                  SidebandCase{"2", "USB"}, SidebandCase{"XXX", ""}})
        EXPECT_EQ(TRX_Mode_berechnen(QString::fromLatin1(s.band)), QLatin1String(s.mode)) << s.band;
    // The second and third arguments select the two transverters. Worked example: 28.1234 MHz plus
    // 116 MHz gives 144.1234 MHz on the first, and plus 404 MHz gives 432.1234 MHz on the second.
    // 29.9999 MHz still maps, but 30.0 MHz and 14.1234 MHz come back unchanged, as they do with
    // both flags off.
    EXPECT_EQ(transverterMapped(28123400, 1, 0), 144123400);
    EXPECT_EQ(transverterMapped(29123400, 1, 1), 145123400);   // both on: 2 m wins
    EXPECT_EQ(transverterMapped(28123400, 0, 1), 432123400);
    EXPECT_EQ(transverterMapped(29999900, 0, 1), 433999900);
    EXPECT_EQ(transverterMapped(14123400, 1, 1), 14123400);
    EXPECT_EQ(transverterMapped(30000000, 1, 0), 30000000);
    EXPECT_EQ(transverterMapped(28123400, 0, 0), 28123400);
    struct PollCase { int rate, ms; };
    // The expected periods rise by 350 ms for each unit of rate and stop at 5000 ms, so rate 20
    // would give 7000 ms but gets 5000. A rate of zero or below gives the same 350 ms as a rate of
    // one.
    for (const PollCase &p : {PollCase{1, 350}, PollCase{10, 3500}, PollCase{20, 5000}, PollCase{0, 350}, PollCase{-3, 350}})
        EXPECT_EQ(pollPeriod(p.rate), p.ms) << p.rate;
}

// samsFrame turns hertz into the frame sent to the tuner on the SAMS port. Both 1296 MHz and
// 999999 Hz give an empty frame, so neither end of the range yields a partial frame.
TEST(TrxRules, SamsFrames)
{
    struct Case { Hertz hz; const char *frame; };
    for (const Case &c : {Case{14025300, "FEFE0000000053021400FD"}, Case{7025300, "FEFE0000000053020700FD"},
                          Case{1830000, "FEFE0000000000830100FD"}, Case{144300000, "FEFE0000000000304401FD"},
                          Case{3900000, "FEFE0000000000900300FD"},   // 3.9 MHz, not 39 MHz
                          Case{1296000000, ""}, Case{999999, ""}})
        EXPECT_EQ(samsFrame(c.hz).toHex().toUpper(), QByteArray(c.frame)) << c.hz;
}

// Records what the link does with RTS and DTR.
struct FakeLines final : SerialLines {
    // Every call is kept in order as 'R' or 'D' with its value. This lets a test prove that a line
    // was not touched at all after some point, not only what its final state is.
    QList<QPair<char, bool>> calls;
    bool rts = false, dtr = false;
    void setRts(bool on) override { rts = on; calls.append({'R', on}); }
    void setDtr(bool on) override { dtr = on; calls.append({'D', on}); }
};

// The link's timers stay off: the test runs the ticks, so sixteen polls
// take milliseconds. The radio is a real simulator on a real pty.
LinkTiming manualTicks()
{
    LinkTiming t;
    t.timers = false;
    t.reopenWaitMs = 10;
    return t;
}

// The condition never holds, so waitUntil always runs its full ms and serves here as a plain delay
// between manual ticks.
void pump(int ms) { waitUntil([] { return false; }, ms); }

// Fixture for the in-process link. It starts a simulated radio for a temporary station, writes the
// RTS and DTR modes, installs the link into the station's windows with manual ticks and routes its
// line changes to FakeLines.
struct LinkOnSimulator {
    // Members are built in declaration order. The folder therefore exists before station reads its
    // folders and profile, and station exists before ui takes it; reordering these fields would
    // hand station an unbuilt folder.
    TempStation folder;
    std::unique_ptr<ProgramRun> radioRun;
    Station station{folder.folders(), folder.profile()};
    StationWindows ui{station};
    TrxLink *link = nullptr;
    FakeLines lines;

    explicit LinkOnSimulator(const char *rts = "NONE", const char *dtr = "NONE", const char *family = "kenwood",
                             const char *type = "KENWOOD")
    {
        // The radio is started first, so it is already running when the link, installed and
        // initialised below, opens its port. The RTS and DTR modes are written before
        // installation, so the link has them from the start.
        radioRun = startSimulatedRadio(folder, QString::fromLatin1(family), QString::fromLatin1(type));
        folder.write(QStringLiteral("TRX"), QStringLiteral("TRXRTS"), QString::fromLatin1(rts));
        folder.write(QStringLiteral("TRX"), QStringLiteral("TRXDTR"), QString::fromLatin1(dtr));
        installTransceiverLink(ui, manualTicks());
        link = ui.trx();
        // setLines comes before TRX_Initialisierung, so any RTS or DTR change from initialisation
        // on lands in the fake and is recorded in calls.
        link->setLines(&lines);
        link->TRX_Initialisierung();
    }
    ProgramRun &radio() { return *radioRun; }
    QString trx(const char *key) { return folder.read(QStringLiteral("TRX"), QString::fromLatin1(key)); }
    // Polls until condition holds; each poll reads what answered the one before.
    bool pollUntil(const std::function<bool()> &condition, int ms)
    {
        // Each attempt runs one readTick before testing, so the condition sees what that read
        // published. Because a read only takes what answered the poll before, the first attempts
        // can still see old values. The result is false if the time ran out.
        return waitUntil([&] {
            link->readTick();
            return condition();
        }, ms);
    }
    bool publishes(const char *frequency)
    {
        // Gives the link up to three seconds of polls to publish exactly this frequency text.
        // Callers use it to make sure the link is talking before writing any request.
        return pollUntil([&] { return trx("TEV_TRXCONTROL_FREQUENCY") == QLatin1String(frequency); }, 3000);
    }
    // n polls, gap ms apart, each reading what arrived in the gap before it.
    void polls(int n, int gap)
    {
        // The delay comes before each readTick, so every read finds what the simulator answered
        // during the gap just waited.
        for (int i = 0; i < n; ++i) {
            pump(gap);
            link->readTick();
        }
    }
};

// RTS is set by the PTT request on setTick, while the "ALWAYS ON" DTR is left to superviseTick.
// The checks after each tick show which tick owns which line.
TEST(TrxLink, PttFollowsTheRequestOnItsLines)
{
    LinkOnSimulator s("PTT", "ALWAYS ON");
    ASSERT_TRUE(s.link->linkOk());
    // Right after initialisation RTS is off, since no PTT has been requested yet.
    EXPECT_FALSE(s.lines.rts);
    s.folder.write(QStringLiteral("TRX"), QStringLiteral("TEV_TRXCONTROL_PTT"), QStringLiteral("1"));
    s.link->setTick();
    EXPECT_TRUE(s.lines.rts);
    EXPECT_FALSE(s.lines.dtr);
    s.link->superviseTick();   // ALWAYS ON is the supervision's
    EXPECT_TRUE(s.lines.dtr);
    s.folder.write(QStringLiteral("TRX"), QStringLiteral("TEV_TRXCONTROL_PTT"), QStringLiteral("0"));
    s.link->setTick();
    EXPECT_FALSE(s.lines.rts);
    EXPECT_TRUE(s.lines.dtr);
    // Only calls recorded from here on are scanned, so the RTS toggles made by the "1" and "0"
    // requests above do not count against the "7" request.
    const auto before = s.lines.calls.size();
    s.folder.write(QStringLiteral("TRX"), QStringLiteral("TEV_TRXCONTROL_PTT"), QStringLiteral("7"));   // no change
    s.link->setTick();
    // Two ticks show that the unchanged request stays without effect when read again, not only on
    // the first tick.
    s.link->setTick();
    for (auto i = before; i < s.lines.calls.size(); ++i)
        EXPECT_NE(s.lines.calls[i].first, 'R');
}

TEST(TrxLink, ModeRequestsAreHeldForTwoTicks)
{
    LinkOnSimulator s;
    // The request is written only once the link has published the radio's start frequency, so the
    // mode command goes to a link that already has an answer.
    ASSERT_TRUE(s.publishes("14.0253"));
    s.folder.write(QStringLiteral("TRX"), QStringLiteral("TEV_TRXCONTROL_SETMODE"), QStringLiteral("CW"));
    s.link->setTick();
    ASSERT_TRUE(s.radio().waitForOutput(QStringLiteral(" CW "), 3000));
    EXPECT_EQ(s.trx("TEV_TRXCONTROL_MODE"), u"CW");
    // Once a request is served, its SETMODE key is emptied, while MODE carries the new mode.
    EXPECT_EQ(s.trx("TEV_TRXCONTROL_SETMODE"), u"");
    // Right after a mode command: discarded, not delayed.
    s.folder.write(QStringLiteral("TRX"), QStringLiteral("TEV_TRXCONTROL_SETMODE"), QStringLiteral("AM"));
    s.link->setTick();
    // The AM request is emptied on the very tick it is read, although nothing is sent. It does not
    // wait in the key for the hold to pass.
    EXPECT_EQ(s.trx("TEV_TRXCONTROL_SETMODE"), u"");
    for (int i = 0; i < 3; ++i)
        s.link->setTick();
    // Polling gives the simulator time to print anything it received, so the absence of " AM " in
    // its output reflects what was sent.
    s.polls(3, 20);
    EXPECT_FALSE(s.radio().output().contains(u" AM "));
    EXPECT_EQ(s.trx("TEV_TRXCONTROL_MODE"), u"CW");
    // Two ticks on, a request is served again.
    s.folder.write(QStringLiteral("TRX"), QStringLiteral("TEV_TRXCONTROL_SETMODE"), QStringLiteral("USB"));
    s.link->setTick();
    EXPECT_TRUE(s.radio().waitForOutput(QStringLiteral(" USB "), 3000));

    // A band map's direct request on VFO 2 leaves the sideband alone, even
    // in SSB; one on VFO 1 brings the band's sideband along.
    s.folder.write(QStringLiteral("LASTSETUP"), QStringLiteral("LASTMODE"), QStringLiteral("SSB"));
    // The host settings are read again, so the link sees the LASTMODE of SSB written just above.
    s.station.host.refresh(s.folder.profile(), s.station.SO2R_Mode);
    for (int i = 0; i < 3; ++i)   // past the hold of the USB command
        s.link->setTick();
    // The kilohertz text "21025.3" reaches the radio as 21025300 Hz. Being on VFO 2, it must
    // arrive without a sideband.
    s.link->TRX_Requests_Execute(QStringLiteral("21025.3"), 2);
    EXPECT_TRUE(s.radio().waitForOutput(QStringLiteral("21025300"), 3000));
    s.link->TRX_Requests_Execute(QStringLiteral("07.0253"), 1);
    EXPECT_TRUE(s.radio().waitForOutput(QStringLiteral(" LSB "), 3000));
    // The VFO 1 request brought LSB for 40 m; this check makes sure the earlier 21 MHz line on VFO
    // 2 carried none.
    EXPECT_FALSE(s.radio().output().contains(u"21025300 LSB")) << s.radio().output().toStdString();
    s.link->close();
    // close empties the published frequency, band and mode, so nothing stale is left in the store
    // after the link is gone.
    EXPECT_EQ(s.trx("TEV_TRXCONTROL_FREQUENCY"), u"");
    EXPECT_EQ(s.trx("TEV_TRXCONTROL_BAND"), u"");
    EXPECT_EQ(s.trx("TEV_TRXCONTROL_MODE"), u"");
}

TEST(TrxLink, CwActivKeepsTheLinkStill)
{
    LinkOnSimulator s;
    // The setting is read before any test write, so this "0" comes from the link's start.
    EXPECT_EQ(s.folder.read(QStringLiteral("CW-PTT"), QStringLiteral("CW-ACTIV")), u"0");   // the start clears it
    ASSERT_TRUE(s.publishes("14.0253"));
    s.folder.write(QStringLiteral("CW-PTT"), QStringLiteral("CW-ACTIV"), QStringLiteral("1"));
    s.folder.write(QStringLiteral("TRX"), QStringLiteral("TEV_TRXCONTROL_SETFREQUENCY"), QStringLiteral("14.0300"));
    // The unanswered-poll count before CW starts. If it stays the same, no poll was sent during
    // the twenty rounds.
    const int polls = s.link->pollsWithoutAnswer();
    // Twenty rounds of every tick with CW-ACTIV set. None of them may serve the pending frequency
    // request, poll the radio or report a loss.
    for (int i = 0; i < 20; ++i) {
        s.link->setTick();
        s.link->readTick();
        s.link->superviseTick();
    }
    pump(50);
    EXPECT_EQ(s.trx("TEV_TRXCONTROL_SETFREQUENCY"), u"14.0300");   // not served while the host sends CW
    EXPECT_EQ(s.link->pollsWithoutAnswer(), polls);                 // not polled
    EXPECT_EQ(s.trx("TEV_TRXCONTROL"), u"1");                       // and never lost
    EXPECT_FALSE(s.radio().output().contains(u"14030000"));
    s.folder.write(QStringLiteral("CW-PTT"), QStringLiteral("CW-ACTIV"), QStringLiteral("0"));
    // A single setTick after CW-ACTIV is cleared serves the request that waited, and the key is
    // then emptied.
    s.link->setTick();
    EXPECT_TRUE(s.radio().waitForOutput(QStringLiteral("state 14030000"), 3000));
    EXPECT_EQ(s.trx("TEV_TRXCONTROL_SETFREQUENCY"), u"");
}

TEST(LinkLoss, SilentRadioAndItsReturn)
{
    LinkOnSimulator s("NONE", "NONE", "icom", "ICOM");
    ASSERT_TRUE(s.publishes("14.0253"));
    // One supervision while the radio still answers, so the later loss is seen as a change from a
    // good link.
    s.link->superviseTick();
    s.radio().send("silent\n");
    ASSERT_TRUE(s.radio().waitForOutput(QStringLiteral("silent"), 3000));
    clearRecordedBoxes();
    // Fifteen polls 5 ms apart while the simulator stays silent.
    s.polls(15, 5);
    s.link->superviseTick();   // fifteen polls without an answer are not yet a loss
    EXPECT_EQ(s.trx("TEV_TRXCONTROL"), u"1");
    EXPECT_FALSE(s.ui.windows.isOpen(u"TRXDialog"));
    // The sixteenth poll without an answer reaches the limit, so the next supervision reports the
    // loss, opens the TRX dialog and shows the message box.
    s.polls(1, 5);
    s.link->superviseTick();
    EXPECT_EQ(s.trx("TEV_TRXCONTROL"), u"0");
    EXPECT_FALSE(s.link->linkOk());
    EXPECT_TRUE(s.ui.windows.isOpen(u"TRXDialog"));
    EXPECT_TRUE(recordedBoxes().contains(QStringLiteral("TRX-TevLog: Lost Communication with Transceiver !")))
        << recordedBoxes().join(u'\n').toStdString();
    EXPECT_TRUE(s.link->portOpen());   // closed and opened again

    // "talk" brings the answers back, and "dial" changes the radio's frequency, so publishing
    // "21.0253" proves the values come from fresh answers, not the old ones.
    s.radio().send("talk\n");
    s.radio().send("dial 21025300\n");
    ASSERT_TRUE(s.pollUntil([&] { return s.link->linkOk(); }, 3000));
    s.link->superviseTick();
    EXPECT_EQ(s.trx("TEV_TRXCONTROL"), u"1");
    EXPECT_FALSE(s.ui.windows.isOpen(u"TRXDialog"));
    EXPECT_TRUE(s.publishes("21.0253"));
}

TEST(LinkLoss, GarbageCountsAsAnswers)
{
    LinkOnSimulator s;
    ASSERT_TRUE(s.publishes("14.0253"));
    s.radio().send("silent\n");
    // From here on the radio gives no real answers, only bursts of random bytes.
    s.radio().send("noise\n");   // random bytes every 300 ms
    ASSERT_TRUE(s.radio().waitForOutput(QStringLiteral("noise"), 3000));
    // 800 ms of polling spans at least two 300 ms bursts. Since garbage counts as an answer, the
    // count never reaches sixteen. The published frequency stays as it was, so garbage does not
    // overwrite it.
    s.polls(20, 40);              // 800 ms: the noise comes in between
    s.link->superviseTick();
    EXPECT_EQ(s.trx("TEV_TRXCONTROL"), u"1");
    EXPECT_EQ(s.trx("TEV_TRXCONTROL_FREQUENCY"), u"14.0253");
    EXPECT_FALSE(s.ui.windows.isOpen(u"TRXDialog"));
}

TEST(LinkLoss, ThePortComesBackWithoutARestart)
{
    LinkOnSimulator s;
    ASSERT_TRUE(s.publishes("14.0253"));
    ::kill(pid_t(s.radio().pid()), SIGKILL);
    ASSERT_TRUE(s.radio().waitForExit(3000));
    // The port's error closes it; the supervision reports the loss and keeps trying.
    ASSERT_TRUE(s.pollUntil([&] { return !s.link->portOpen(); }, 3000));
    s.link->superviseTick();
    EXPECT_EQ(s.trx("TEV_TRXCONTROL"), u"0");
    EXPECT_TRUE(s.ui.windows.isOpen(u"TRXDialog"));
    // A second supervision while nothing is behind the port's name leaves the port closed; the
    // attempt to reopen it simply fails.
    s.link->superviseTick();
    EXPECT_FALSE(s.link->portOpen());

    // A new pseudo-terminal behind the same name.
    s.radioRun = startSimulatedRadio(s.folder, QStringLiteral("kenwood"), QStringLiteral("KENWOOD"),
                                     {QStringLiteral("--hertz"), QStringLiteral("3525300")});
    // After the new simulator comes up under the same name, a supervision reopens the port without
    // a new TRX_Initialisierung.
    s.link->superviseTick();
    EXPECT_TRUE(s.link->portOpen());
    // The new simulator starts at 3525300 Hz because of "--hertz", so "3.5253" can only come from
    // it.
    EXPECT_TRUE(s.publishes("3.5253"));
    s.link->superviseTick();
    EXPECT_EQ(s.trx("TEV_TRXCONTROL"), u"1");
    EXPECT_FALSE(s.ui.windows.isOpen(u"TRXDialog"));
}

// Two simulators: an icom-family tuner started with "--echo" and a kenwood radio. The link is
// built directly on the station here instead of being installed into the windows.
TEST(TrxLink, TheSamsTunerFollowsTheRadio)
{
    TempStation folder;
    ProgramRun tuner(QStringLiteral("radiosim"), {QStringLiteral("--family"), QStringLiteral("icom"), QStringLiteral("--echo"),
                                                  QStringLiteral("--link"), folder.file(QStringLiteral("tuner"))});
    ProgramRun radio(QStringLiteral("radiosim"), {QStringLiteral("--family"), QStringLiteral("kenwood"),
                                                  QStringLiteral("--link"), folder.file(QStringLiteral("radio"))});
    // Waits for the "pty " line so both port files exist before their paths are written as PORT
    // keys.
    ASSERT_TRUE(tuner.waitForOutput(QStringLiteral("pty "), 5000));
    ASSERT_TRUE(radio.waitForOutput(QStringLiteral("pty "), 5000));
    folder.write(QStringLiteral("TRX"), QStringLiteral("PORT"), folder.file(QStringLiteral("radio")));
    folder.write(QStringLiteral("TRX"), QStringLiteral("TYPE"), QStringLiteral("KENWOOD"));
    folder.write(QStringLiteral("SAMS"), QStringLiteral("PORT"), folder.file(QStringLiteral("tuner")));
    folder.write(QStringLiteral("SAMS"), QStringLiteral("SAMS"), QStringLiteral("1"));
    Station station(folder.folders(), folder.profile());
    StationWindows ui{station};
    TrxLink link(station, manualTicks());
    link.TRX_Initialisierung();
    EXPECT_TRUE(waitUntil([&] {
        link.readTick();
        // The tuner must receive the samsFrame of the radio's start frequency, 14025300 Hz, in the
        // lower-case hex that the tuner's output uses.
        return tuner.output().contains(u"got fefe0000000053021400fd");
    }, 5000)) << tuner.output().toStdString();
    link.close();
}

TEST(TrxLink, PortThatCannotOpenIsReported)
{
    TempStation folder;
    Station station(folder.folders(), folder.profile());
    StationWindows ui{station};
    TrxLink link(station);
    // The port path points to a file that is never created, so opening it has to fail.
    folder.write(QStringLiteral("TRX"), QStringLiteral("PORT"), folder.file(QStringLiteral("no-such-port")));
    folder.write(QStringLiteral("TRX"), QStringLiteral("TYPE"), QStringLiteral("KENWOOD"));
    clearRecordedBoxes();
    link.TRX_Initialisierung();
    EXPECT_FALSE(link.linkOk());
    EXPECT_EQ(folder.read(QStringLiteral("TRX"), QStringLiteral("TEV_TRXCONTROL")), u"0");
    // Exactly one message box is shown, so the failure is reported once and not again for each
    // retry inside initialisation.
    ASSERT_EQ(recordedBoxes().size(), 1);
    EXPECT_TRUE(recordedBoxes()[0].contains(u"TRX initialization failure: can not open ")) << recordedBoxes()[0].toStdString();
    // NONE: nothing to open, nothing to report.
    folder.write(QStringLiteral("TRX"), QStringLiteral("PORT"), QStringLiteral("NONE"));
    clearRecordedBoxes();
    // The same link is initialised a second time with PORT set to "NONE", after the recorded boxes
    // have been cleared.
    link.TRX_Initialisierung();
    EXPECT_TRUE(recordedBoxes().isEmpty());
}

} // namespace
