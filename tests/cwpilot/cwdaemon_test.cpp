// Keying for other programs as cwdaemon does: the requests of the protocol,
// messages keyed on their own thread (speed changes, half spaces, PTT around
// them, an abort in the middle of a character), and the server on a real
// loopback socket with a client that sends what tlf and others send.
#include "cwpilot/keying/cwdaemon.h"
#include "cwpilot/keying/winkeyer.h"
#include "cwpilot/lines/cwdaemonserver.h"
#include "cwpilot/lines/messagekeyer.h"

#include <QCoreApplication>
#include <QNetworkDatagram>
#include <QTest>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>

using namespace tev;
using namespace tev::keying;

namespace {

// Time stands still until a wait moves it to its deadline; with a gate, a
// wait blocks until the gate opens or the wait is stopped.
class TestClock final : public KeyClock {
public:
    std::atomic<std::int64_t> now{1'000'000'000};
    std::int64_t nowNs() override { return now; }
    void waitUntil(std::int64_t deadline) override { now = std::max<std::int64_t>(now, deadline); }
    bool waitUntil(std::int64_t deadline, const std::atomic<bool> &stop) override
    {
        {
            std::unique_lock lock(m_mutex);
            ++waiting;
            m_changed.notify_all();
            // The stop is an atomic no condition variable hears: looked at every millisecond.
            while (closed && !stop)
                m_changed.wait_for(lock, std::chrono::milliseconds(1));
            --waiting;
        }
        if (stop)
            return false;
        waitUntil(deadline);
        return true;
    }
    void setClosed(bool c)
    {
        std::lock_guard lock(m_mutex);
        closed = c;
        m_changed.notify_all();
    }
    bool closed = false;
    int waiting = 0;

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
};

// The edges of the key and the PTT line with their times, from any thread.
struct Lines {
    struct Edge {
        char line;   // 'K' key, 'P' PTT
        bool on;
        std::int64_t at;
    };
    TestClock &clock;
    mutable std::mutex mutex;
    std::vector<Edge> edges;
    std::function<void(const Edge &)> onEdge;
    explicit Lines(TestClock &c) : clock(c) {}
    MessageKeyer::Lines lines()
    {
        auto add = [this](char line, bool on) {
            Edge e{line, on, clock.now};
            {
                std::lock_guard lock(mutex);
                edges.push_back(e);
            }
            if (onEdge)
                onEdge(e);
        };
        return {[add](bool down) { add('K', down); }, [add](bool on) { add('P', on); }};
    }
    // Which line each edge was on: "PKKP".
    std::string order() const
    {
        std::string out;
        for (const Edge &e : snapshot())
            out += e.line;
        return out;
    }
    std::vector<Edge> snapshot() const
    {
        std::lock_guard lock(mutex);
        return edges;
    }
    // Key-down lengths in units at wpm (0.01).
    // Each mark's length in units (the host's, or standard ones).
    std::vector<double> marks(double wpm, double unitAtOneWpm = kUnitMsAtOneWpm) const
    {
        std::vector<double> out;
        std::int64_t down = -1;
        for (const Edge &e : snapshot()) {
            if (e.line != 'K')
                continue;
            if (e.on)
                down = e.at;
            else if (down >= 0)
                out.push_back(std::round((e.at - down) / (unitAtOneWpm / wpm * 1e4)) / 100);
        }
        return out;
    }
};

MessageKeyer::MakeClock sharedClock(TestClock &clock)
{
    // The keyer owns what it is given: a forwarder to the test's clock.
    struct Forward final : KeyClock {
        TestClock &c;
        explicit Forward(TestClock &clock) : c(clock) {}
        std::int64_t nowNs() override { return c.nowNs(); }
        void waitUntil(std::int64_t d) override { c.waitUntil(d); }
        bool waitUntil(std::int64_t d, const std::atomic<bool> &stop) override { return c.waitUntil(d, stop); }
    };
    return [&clock] { return std::make_unique<Forward>(clock); };
}

std::vector<cwdaemon::Item> itemsOf(QByteArrayView text) { return std::get<cwdaemon::Message>(cwdaemon::parse(text)).items; }

QByteArray esc(const char *request) { return QByteArray("\x1b") + request; }

} // namespace

TEST(CwDaemon, Requests)
{
    using namespace cwdaemon;
    struct Case {
        QByteArray datagram;
        Request expected;
    };
    const Case cases[] = {
        {esc("0"), Reset{}},
        {esc("230"), Speed{30}},          {esc("2 4"), Speed{4}},       {esc("260\r\n"), Speed{60}},
        {esc("23"), Ignored{}},           {esc("261"), Ignored{}},      {esc("2abc"), Ignored{}},
        {esc("2"), Ignored{}},            {esc("22O"), Ignored{}},
        {esc("3800"), Tone{800}},         {esc("30"), Tone{0}},         {esc("34001"), Ignored{}},
        {esc("4"), Abort{}},
        {esc("7-50"), Weight{-50}},       {esc("750"), Weight{50}},     {esc("751"), Ignored{}},
        {esc("a1"), Ptt{true}},           {esc("a0"), Ptt{false}},      {esc("a2"), Ignored{}},
        {esc("c5"), Tune{5}},             {esc("c11"), Ignored{}},
        {esc("d20"), PttDelay{20}},       {esc("d80"), PttDelay{50}},   {esc("d-1"), Ignored{}},
        {esc("hCQ 1"), Reply{"hCQ 1"}},   {esc("h"), Reply{"h"}},
        // Not ours to do: end the keyer, choose its port, sound.
        {esc("5"), Ignored{}},            {esc("8ttyS0"), Ignored{}},   {esc("g70"), Ignored{}},
        {esc(""), Ignored{}},             {QByteArray(), Ignored{}},    {esc("z"), Ignored{}},
    };
    for (const Case &c : cases) {
        const Request got = parse(c.datagram);
        EXPECT_EQ(got.index(), c.expected.index()) << c.datagram.toStdString();
        if (got.index() != c.expected.index())
            continue;
        std::visit(
            [&](const auto &g) {
                using T = std::decay_t<decltype(g)>;
                const T &e = std::get<T>(c.expected);
                if constexpr (std::is_same_v<T, Speed>) EXPECT_EQ(g.wpm, e.wpm);
                if constexpr (std::is_same_v<T, Tone>) EXPECT_EQ(g.hz, e.hz);
                if constexpr (std::is_same_v<T, Weight>) EXPECT_EQ(g.weight, e.weight);
                if constexpr (std::is_same_v<T, Ptt>) EXPECT_EQ(g.on, e.on);
                if constexpr (std::is_same_v<T, Tune>) EXPECT_EQ(g.seconds, e.seconds);
                if constexpr (std::is_same_v<T, PttDelay>) EXPECT_EQ(g.ms, e.ms);
                if constexpr (std::is_same_v<T, Reply>) EXPECT_EQ(g.text, e.text);
            },
            got);
    }

    // A message: "+" and "-" change the speed, "~" is half a dot's space, "^" ends it and asks for it back.
    const std::vector<Item> items = itemsOf("a+b~-\r\n");
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0], (Item{Item::Character, u'a'}));
    EXPECT_EQ(items[1].kind, Item::Faster);
    EXPECT_EQ(items[3].kind, Item::HalfSpace);
    EXPECT_EQ(items[4].kind, Item::Slower);
    const Message m = std::get<Message>(parse("CQ TEST^ignored"));
    EXPECT_EQ(m.items.size(), 7u);
    EXPECT_EQ(m.reply, QByteArray("CQ TEST"));
    EXPECT_FALSE(std::get<Message>(parse("CQ")).reply);
    // The prosigns AR, SK, BK, SN and AS.
    for (const Item &i : itemsOf("*<>!&"))
        EXPECT_EQ(i.kind, Item::Prosign) << char(i.character.unicode());
    // Longer than the keyer's buffer: keyed up to it.
    EXPECT_EQ(itemsOf(QByteArray(70000, 'E')).size(), std::size_t(cwdaemon::kMaxDatagram));
}

TEST(CwDaemon, WeightingLengthensMarksWithoutChangingTheSpeed)
{
    const CwTiming heavy = cwdaemon::weighted(CwTiming(), 20);
    EXPECT_EQ(characterPlan(u".%", heavy),
              (std::vector<Step>{{Step::Down, 0.95 + 0.2}, {Step::Up, 0.95 - 0.2}, {Step::None, 1.5}}));
    EXPECT_EQ(characterPlan(u"-%", cwdaemon::weighted(CwTiming(), -20))[0], (Step{Step::Down, 2.70 - 0.2}));
    // Never so much that the space after a dot vanishes.
    EXPECT_DOUBLE_EQ(cwdaemon::weighted(CwTiming(), 50).weight, 0.95 / 2);
}

TEST(CwDaemon, WinKeyerStatusTellsBusyAndIdle)
{
    struct Case {
        QByteArray bytes;
        bool sawBusy, idleAtEnd;
    };
    const Case cases[] = {
        {QByteArray("\xC4", 1), true, false},        {QByteArray("\xC4" "E\xC0", 3), true, true},
        {QByteArray("\xC0\x85", 2), false, true},    {QByteArray("E", 1), false, false},
        {QByteArray("\x85", 1), false, false},
    };
    for (const Case &c : cases) {
        const winkey::ReadBack r = winkey::Answers().read(c.bytes);
        EXPECT_EQ(r.sawBusy, c.sawBusy) << c.bytes.toHex().toStdString();
        EXPECT_EQ(r.idleAtEnd, c.idleAtEnd) << c.bytes.toHex().toStdString();
    }
}

TEST(MessageKeyer, SpeedChangesHalfSpacesAndPttAroundTheMessage)
{
    TestClock clock;
    Lines lines(clock);
    std::atomic<int> done{0};
    std::atomic<bool> lastKeyed{false};
    {
        MessageKeyer keyer(sharedClock(clock), lines.lines(), [&](quint64, bool keyed) {
            lastKeyed = keyed;
            ++done;
        });
        MessageKeyer::Job job;
        job.items = itemsOf("E+E~-T");
        job.ptt = true;
        job.pttDelayMs = 30;
        const std::int64_t start = clock.now;
        ASSERT_TRUE(keyer.enqueue(job));
        ASSERT_TRUE(QTest::qWaitFor([&] { return done == 1; }, 5000));
        EXPECT_TRUE(lastKeyed);
        const std::vector<Lines::Edge> e = lines.snapshot();
        ASSERT_EQ(e.size(), 8u);
        EXPECT_EQ(e.front().line, 'P');
        EXPECT_TRUE(e.front().on);
        EXPECT_EQ(e[1].at - start, 30'000'000);   // the PTT delay before the first mark
        EXPECT_EQ(e.back().line, 'P');
        EXPECT_FALSE(e.back().on);
        // E at 20 WPM, E at 22, T at 20 again.
        const double u20 = kUnitMsAtOneWpm / 20 * 1e6, u22 = kUnitMsAtOneWpm / 22 * 1e6;
        EXPECT_NEAR(e[2].at - e[1].at, 0.95 * u20, 1);
        EXPECT_NEAR(e[4].at - e[3].at, 0.95 * u22, 1);
        EXPECT_NEAR(e[6].at - e[5].at, 2.70 * u20, 1);
        // After the second E: its space, the letter space and half a dot, all at 22 WPM.
        EXPECT_NEAR(e[5].at - e[4].at, (0.95 + 1.5 + 0.95 / 2) * u22, 2);
    }
}

// A prosign on plain lines: its letters keyed as one character (AR is
// .-.-.: five marks, no letter space inside).
TEST(MessageKeyer, AProsignIsKeyedAsOneCharacter)
{
    TestClock clock;
    Lines lines(clock);
    std::atomic<int> done{0};
    MessageKeyer keyer(sharedClock(clock), lines.lines(), [&](quint64, bool) { ++done; });
    MessageKeyer::Job job;
    job.items = itemsOf("*");
    ASSERT_TRUE(keyer.enqueue(job));
    ASSERT_TRUE(QTest::qWaitFor([&] { return done == 1; }, 5000));
    const std::vector<Lines::Edge> e = lines.snapshot();
    ASSERT_EQ(e.size(), 10u);   // five marks
    const double u20 = kUnitMsAtOneWpm / 20 * 1e6;
    const double marks[] = {0.95, 2.70, 0.95, 2.70, 0.95};
    for (std::size_t k = 0; k < 5; ++k) {
        EXPECT_NEAR(e[2 * k + 1].at - e[2 * k].at, marks[k] * u20, 1) << k;
        if (k > 0) {
            EXPECT_NEAR(e[2 * k].at - e[2 * k - 1].at, 0.95 * u20, 1) << k;   // a dot's space, never a letter's
        }
    }
}

TEST(MessageKeyer, AnAbortStopsInTheMiddleOfACharacterAndDropsWhatWaits)
{
    TestClock clock;
    Lines lines(clock);
    std::mutex m;
    std::vector<std::pair<quint64, bool>> finished;
    MessageKeyer keyer(sharedClock(clock), lines.lines(), [&](quint64 id, bool keyed) {
        std::lock_guard lock(m);
        finished.emplace_back(id, keyed);
    });
    auto finishedCount = [&] {
        std::lock_guard lock(m);
        return finished.size();
    };
    clock.setClosed(true);   // every wait blocks: the keyer stands inside its first mark
    MessageKeyer::Job job;
    job.items = itemsOf("0");   // five dashes
    job.ptt = true;
    job.id = 1;
    ASSERT_TRUE(keyer.enqueue(job));
    ASSERT_TRUE(QTest::qWaitFor([&] { return lines.snapshot().size() == 1; }, 5000));   // PTT on, its delay
    // Let the first dash go, hold the second.
    lines.onEdge = [&](const Lines::Edge &e) {
        if (e.line == 'K' && e.on && lines.marks(20).size() == 1)
            clock.setClosed(true);
    };
    clock.setClosed(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return lines.marks(20).size() == 1 && lines.snapshot().back().on; }, 5000));
    // A flood behind it: the queue is bounded.
    int taken = 0;
    for (int i = 0; i < 100; ++i)
        taken += keyer.enqueue({itemsOf("E"), {}, 0, 0, false, quint64(100 + i)}) ? 1 : 0;
    EXPECT_EQ(taken, int(MessageKeyer::kMaxQueued));
    keyer.abort();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finishedCount() == 1; }, 5000));
    clock.setClosed(false);
    const std::vector<Lines::Edge> e = lines.snapshot();
    // PTT on, dash, second dash cut short, PTT off: the key is up and nothing else was keyed.
    ASSERT_EQ(e.size(), 6u);
    EXPECT_EQ(e[4].line, 'K');
    EXPECT_FALSE(e[4].on);
    EXPECT_EQ(e[5].line, 'P');
    EXPECT_FALSE(e[5].on);
    EXPECT_EQ(finished[0], std::make_pair(quint64(1), false));
    EXPECT_FALSE(keyer.busy());
    // The keyer goes on with what comes after.
    ASSERT_TRUE(keyer.enqueue({itemsOf("E"), {}, 0, 0, false, 2}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return finishedCount() == 2; }, 5000));
    EXPECT_EQ(finished[1], std::make_pair(quint64(2), true));
}

namespace {

// A cwdaemon client on loopback, and the server keying test lines.
struct Daemon {
    TestClock clock;
    Lines lines{clock};
    QByteArray winKeyerBytes;
    QUdpSocket client;
    std::unique_ptr<CwDaemonServer> server;   // last: it stops (and may still write) when it goes

    explicit Daemon(bool winKeyer = false)
    {
        CwDaemonServer::Keyer k;
        k.timing = [] { return CwTiming(); };   // 20 WPM
        if (winKeyer) {
            k.winKeyer = [this](const QByteArray &b) { winKeyerBytes += b; };
            k.restoreWinKeyer = [this] { winKeyerBytes += "<settings>"; };
            k.pttTail = [] { return 7; };
        } else {
            k.lines = lines.lines();
            k.clock = sharedClock(clock);
        }
        server = std::make_unique<CwDaemonServer>(std::move(k));
        QString why;
        EXPECT_TRUE(server->listen(QHostAddress::LocalHost, 0, &why)) << why.toStdString();
        client.bind(QHostAddress::LocalHost, 0);
    }
    void send(const QByteArray &datagram)
    {
        client.writeDatagram(datagram, QHostAddress::LocalHost, server->port());
    }
    // Lets the server read what was sent and the keyer key it.
    void settle()
    {
        QTest::qWait(50);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !server->busy(); }, 5000));
        QCoreApplication::processEvents();
    }
    QList<QByteArray> replies()
    {
        QList<QByteArray> out;
        while (client.hasPendingDatagrams())
            out.append(client.receiveDatagram().data());
        return out;
    }
};

} // namespace

TEST(CwDaemonServer, KeysMessagesAtTheClientsSettingsAndRepliesWhenKeyed)
{
    Daemon d;
    d.send(esc("230"));
    d.send(esc("720"));
    d.send(esc("hDONE"));
    d.send("ab^");
    d.settle();
    // A at 30 WPM, standard timing (a dot 1, a dash 3), with weighting 20:
    // each mark 0.2 of a unit longer.
    EXPECT_EQ(d.lines.marks(30, kParisUnitMsAtOneWpm), (std::vector<double>{1.2, 3.2, 3.2, 1.2, 1.2, 1.2}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.client.hasPendingDatagrams(); }, 2000));
    QTest::qWait(50);
    EXPECT_EQ(d.replies(), (QList<QByteArray>{"ab\r\n", "hDONE\r\n"}));

    // Malformed requests change nothing; the back-to-defaults request does.
    d.lines.edges.clear();
    for (const QByteArray &bad : {esc("2abc"), esc(""), esc("z9"), esc("799"), esc("5"), QByteArray()})
        d.send(bad);
    d.send("E");
    d.settle();
    EXPECT_EQ(d.lines.marks(30, kParisUnitMsAtOneWpm), std::vector<double>{1.2});
    d.lines.edges.clear();
    d.send(esc("0"));
    d.send("E");
    d.settle();
    EXPECT_EQ(d.lines.marks(20, kParisUnitMsAtOneWpm), std::vector<double>{1.0});   // the host's speed, standard timing

    // "paris paris" at 30 WPM as cwdaemon keys it: 93 units of 40 ms from the
    // first mark to the end of the last (50 for the first word and its gap).
    d.lines.edges.clear();
    d.send(esc("230"));
    d.send("paris paris");
    d.settle();
    const std::vector<Lines::Edge> paris = d.lines.snapshot();
    std::int64_t first = -1, last = -1;
    for (const Lines::Edge &e : paris)
        if (e.line == 'K') {
            first = first < 0 ? e.at : first;
            last = e.at;
        }
    EXPECT_NEAR((last - first) / 1e6, 93 * 40.0, 1);

    // PTT: held by the client, or around each message while a delay is set.
    d.lines.edges.clear();
    d.send(esc("d10"));
    d.send("T");
    d.settle();
    EXPECT_EQ(d.lines.order(), "PKKP");
    d.lines.edges.clear();
    d.send(esc("a1"));
    d.send("T");
    d.settle();
    d.send(esc("a0"));
    d.settle();
    EXPECT_EQ(d.lines.order(), "PKKP");   // PTT stays on across the message
    EXPECT_FALSE(d.lines.snapshot().back().on);
}

TEST(CwDaemonServer, AbortStopsTheMessageWithoutItsReplyAndHostileTrafficIsBounded)
{
    Daemon d;
    d.clock.setClosed(true);
    d.send(esc("h1"));
    d.send("0000");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !d.lines.snapshot().empty(); }, 5000));
    EXPECT_TRUE(d.lines.snapshot().back().on);   // inside the first dash
    // A flood of long datagrams while it keys: bounded, nothing breaks.
    const QByteArray big(60000, 'E');
    for (int i = 0; i < 200; ++i)
        d.send(big);
    // The flood may fill the socket's buffer: a client that is not heard sends its abort again.
    bool stopped = false;
    for (int attempt = 0; attempt < 20 && !stopped; ++attempt) {
        d.send(esc("4"));
        stopped = QTest::qWaitFor([&] { return !d.server->busy(); }, 250);
    }
    ASSERT_TRUE(stopped);
    d.clock.setClosed(false);
    const std::vector<Lines::Edge> e = d.lines.snapshot();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_FALSE(e.back().on);
    QTest::qWait(100);
    EXPECT_TRUE(d.replies().isEmpty());
    // And keys again afterwards.
    d.send("E");
    d.settle();
    EXPECT_EQ(d.lines.marks(20).size(), 2u);
}

TEST(CwDaemonServer, AWinKeyerGetsItsOwnBytesAndRepliesWhenItGoesIdle)
{
    Daemon d(true);
    d.send(esc("225"));
    d.send(esc("710"));
    d.send(esc("3800"));
    d.send(esc("a1"));
    d.send(esc("hOK"));
    d.send("cq+k~-\x01");
    QTest::qWait(100);
    EXPECT_EQ(d.winKeyerBytes, QByteArray("\x02\x19" "\x03\x3C" "\x01\x05" "\x18\x01" "CQ\x1C\x1BK|\x1C\x19\x1E", 17));
    d.server->winKeyerStatus(false, true);   // not seen busy yet: no reply
    QTest::qWait(50);
    EXPECT_TRUE(d.replies().isEmpty());
    d.server->winKeyerStatus(true, false);
    d.server->winKeyerStatus(false, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.client.hasPendingDatagrams(); }, 2000));
    EXPECT_EQ(d.replies(), QList<QByteArray>{"hOK\r\n"});
    d.winKeyerBytes.clear();
    d.send(esc("4"));
    d.send(esc("0"));
    QTest::qWait(100);
    EXPECT_EQ(d.winKeyerBytes, QByteArray("\x0A<settings>"));
    // A client's PTT delay becomes the keyer's lead-in (10 ms steps), its tail kept.
    d.winKeyerBytes.clear();
    d.send(esc("d25"));
    QTest::qWait(100);
    EXPECT_EQ(d.winKeyerBytes, QByteArray("\x04\x03\x07"));
    // Prosigns as the keyer's merged letters.
    d.winKeyerBytes.clear();
    d.send("tu*<>!&");
    QTest::qWait(100);
    EXPECT_EQ(d.winKeyerBytes, QByteArray("TU\x1B" "AR\x1B" "SK\x1B" "BK\x1B" "SN\x1B" "AS"));
    d.winKeyerBytes.clear();
    d.server->stop();   // PTT held by the client goes off
    EXPECT_EQ(d.winKeyerBytes, QByteArray("\x0A\x18\x00", 3));
}
