// The bridge end to end under Wine, as real processes: winhost.exe (the host
// stand-in, a Windows program) drives the native sidecar through
// tevbridge.exe and winbridge, on a screen of Xvfb and a fresh Wine prefix.
#include "common/keys/setup.h"
#include "common/platform/host.h"
#include "common/platform/windowbus.h"
#include "common/profile.h"
#include "tests/harness/harness.h"
#include "tests/winbridge/wineworld.h"
#include "winbridge/frames.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <optional>
#include <set>
#include <vector>

using namespace testing_support;

namespace {

constexpr int kTick = 535;

// The window handle winhost.exe printed when it started.
QString handleOf(ProgramRun &host) { return host.output().section(QStringLiteral("hwnd "), 1).section(u'\n', 0, 0).trimmed(); }

// Asks winhost.exe and waits for the line that answers.
bool ask(ProgramRun &host, const QByteArray &command, const QString &answer, int ms = 5000)
{
    const qsizetype before = host.output().size();
    host.send(command + '\n');
    return waitUntil([&] { return host.output().mid(before).contains(answer); }, ms);
}

// How long until the host's FindWindow gives found (1) or not (0); -1 when
// it did not within ms.
qint64 findsWithin(ProgramRun &host, const char *title, int found, int ms)
{
    const QByteArray command = QByteArray("find ") + title;
    const QString answer = QStringLiteral("found %1 %2").arg(QLatin1String(title)).arg(found);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        if (ask(host, command, answer, 100))
            return clock.elapsed();
    return -1;
}

// A station with both halves of the bridge up; the companions started here
// find the session (it names their station) as the launchers' programs do.
struct BridgedStation {
    WineWorld &w = WineWorld::get();
    TempStation station;
    QString ini = station.file(QStringLiteral("TEVLOG.INI"));
    QString session = station.file(QStringLiteral("bridge.session"));
    std::unique_ptr<ProgramRun> relay, bridge;

    // False when Wine is missing (why says so) or a half did not start.
    bool start()
    {
        if (!w.why.isEmpty())
            return false;
        writeSmallCountryFiles(station.folders().TempPath);
        qputenv("TEVLOG_BRIDGE_SESSION", QFile::encodeName(session));
        startRelay();
        bridge = w.run(QStringLiteral("tevbridge.exe"), {QStringLiteral("--session"), session});
        return relay->waitForOutput(QStringLiteral("tevbridge.exe connected"), 30000);
    }
    // winbridge (again, as scripts/wine-station starts it when it ended).
    void startRelay()
    {
        relay = std::make_unique<ProgramRun>(QStringLiteral("winbridge"),
                                             QStringList{QStringLiteral("--folder"), station.path(),
                                                         QStringLiteral("--session"), session});
        EXPECT_TRUE(relay->waitForOutput(QStringLiteral("listening"), 5000));
    }
    ~BridgedStation() { qunsetenv("TEVLOG_BRIDGE_SESSION"); }
};

TEST(WineBridge, TheHostUnderWineDrivesTheNativeCompanions)
{
    BridgedStation b;
    ASSERT_TRUE(b.start()) << b.w.why.toStdString();
    WineWorld &w = b.w;
    TempStation &station = b.station;
    const QString &ini = b.ini;

    auto radio = startSimulatedRadio(station, QStringLiteral("kenwood"), QStringLiteral("KENWOOD"));
    ProgramRun sidecar(QStringLiteral("sidecar"), {QStringLiteral("--folder"), station.path()});
    ASSERT_TRUE(sidecar.waitForKey(ini, QStringLiteral("TEMP"), QStringLiteral("SIDECARRUN"), QStringLiteral("1"), 8000));

    auto host = w.run(QStringLiteral("winhost.exe"), {ini});
    ASSERT_TRUE(host->waitForOutput(QStringLiteral("hwnd "), 30000));
    const QString hwnd = handleOf(*host);
    EXPECT_EQ(station.read(QStringLiteral("SETUP"), QStringLiteral("MAIN-HWND")), hwnd);   // written by Wine's profile functions
    EXPECT_TRUE(tev::platform::hostAlive(hwnd.toLongLong(), station.path()));

    // The host finds sidecar's window and its commands arrive: the link
    // starts, band map 1 opens.
    ASSERT_GE(findsWithin(*host, "DummyForm1", 1, 1000), 0);
    ASSERT_TRUE(ask(*host, "post DummyForm1 2053 22", QStringLiteral("posted DummyForm1")));
    EXPECT_TRUE(sidecar.waitForKey(ini, QStringLiteral("TRX"), QStringLiteral("TEV_TRXCONTROL_FREQUENCY"),
                                   QStringLiteral("14.0253"), 8000))
        << station.read(QStringLiteral("TRX"), QStringLiteral("TEV_TRXCONTROL_FREQUENCY")).toStdString();
    ASSERT_TRUE(ask(*host, "post DummyForm1 2053 14", QStringLiteral("posted DummyForm1")));
    EXPECT_TRUE(sidecar.waitForKey(station.file(QStringLiteral("bandmap.ini")), QStringLiteral("SETUP"),
                                   QStringLiteral("MAP1-RUNNING"), QStringLiteral("1"), 5000));

    // A key a companion passes on reaches the host as that key, with its modifier.
    tev::Key_To_Host(station.profile(), 'A', 1, 0);
    tev::platform::flushPosted();
    EXPECT_TRUE(host->waitForOutput(QStringLiteral("key 65 1"), 5000)) << host->output().toStdString();

    // A companion that ends is gone from FindWindow within a second.
    {
        tev::platform::MessageWindow probe(QStringLiteral("DummyProbe"));
        ASSERT_TRUE(probe.open());
        EXPECT_GE(findsWithin(*host, "DummyProbe", 1, 1000), 0);
    }
    const qint64 gone = findsWithin(*host, "DummyProbe", 0, 3000);
    EXPECT_GE(gone, 0);
    EXPECT_LT(gone, 1000);

    // With the host watch on, the host's end ends sidecar at its next tick:
    // the window handle is asked of the Wine side (the process is killed,
    // so MAIN-HWND still names the window).
    ASSERT_TRUE(ask(*host, "post DummyForm1 2053 3", QStringLiteral("posted DummyForm1")));
    waitUntil([] { return false; }, kTick + 400);   // a tick with the watch on: the host lives
    EXPECT_TRUE(sidecar.running());
    host.reset();   // killed
    EXPECT_EQ(station.read(QStringLiteral("SETUP"), QStringLiteral("MAIN-HWND")), hwnd);
    EXPECT_TRUE(sidecar.waitForExit(3 * kTick + 2000));
    EXPECT_EQ(sidecar.exitCode(), 0);
}

// Each half of the bridge killed while the host posts a stream of messages
// to a companion, and started again as scripts/wine-station does. The Linux
// half: tevbridge.exe keeps the mirror (the host's cached handle still
// works), holds what the host posts meanwhile and what was not acknowledged,
// and everything posted arrives once, in order. The Windows half: its own
// queue dies with it; the host finds the new mirror and the stream goes on.
// Either way sidecar, watching the host, stays up: while the bridge is down
// there is no verdict on the host's window.
TEST(WineBridge, EitherHalfKilledDuringAStreamOfPosts)
{
    BridgedStation b;
    ASSERT_TRUE(b.start()) << b.w.why.toStdString();
    WineWorld &w = b.w;
    const QString &ini = b.ini;

    std::vector<quint64> received;
    tev::platform::MessageWindow companion(QStringLiteral("DummyStream"));
    ASSERT_TRUE(companion.open());
    QObject::connect(&companion, &tev::platform::MessageWindow::messageReceived,
                     [&](quint32 msg, quint64 wParam, qint64) {
                         if (msg == 0x7F0)
                             received.push_back(wParam);
                     });
    auto host = w.run(QStringLiteral("winhost.exe"), {ini});
    ASSERT_TRUE(host->waitForOutput(QStringLiteral("hwnd "), 30000));
    ProgramRun sidecar(QStringLiteral("sidecar"), {QStringLiteral("--folder"), b.station.path()});
    ASSERT_TRUE(sidecar.waitForKey(ini, QStringLiteral("TEMP"), QStringLiteral("SIDECARRUN"), QStringLiteral("1"), 8000));
    ASSERT_GE(findsWithin(*host, "DummyStream", 1, 2000), 0);
    ASSERT_TRUE(ask(*host, "post DummyForm1 2053 3", QStringLiteral("posted DummyForm1")));   // the host watch on
    auto handle = [&] {
        const qsizetype before = host->output().size();
        host->send("handle DummyStream\n");
        waitUntil([&] { return host->output().mid(before).contains(u"handle DummyStream"); }, 5000);
        return host->output().mid(before).section(QStringLiteral("handle DummyStream "), 1).section(u'\n', 0, 0).toULongLong();
    };
    auto streamed = [&](qsizetype from) {
        return host->output().mid(from).section(QStringLiteral("streamed "), 1).section(u'\n', 0, 0);
    };

    // The Linux half, killed and started again, twice in one stream.
    const quint64 before = handle();
    ASSERT_NE(before, 0u);
    qsizetype out = host->output().size();
    host->send("stream DummyStream 0x7F0 600 5\n");
    for (int round = 0; round < 2; ++round) {
        waitUntil([] { return false; }, 700);
        b.relay.reset();   // killed
        waitUntil([] { return false; }, 400);
        b.startRelay();
        ASSERT_TRUE(b.relay->waitForOutput(QStringLiteral("tevbridge.exe connected"), 10000));
    }
    ASSERT_TRUE(waitUntil([&] { return !streamed(out).isEmpty(); }, 20000));
    EXPECT_EQ(streamed(out).trimmed(), u"600 posted 600 handles 1");
    EXPECT_EQ(handle(), before);
    waitUntil([&] { return received.size() >= 600; }, 5000);
    const auto tally = [&] {   // lost, doubled, out of order
        std::set<quint64> seen;
        int doubled = 0, disorder = 0;
        for (std::size_t i = 0; i < received.size(); ++i) {
            doubled += !seen.insert(received[i]).second;
            disorder += i > 0 && received[i] < received[i - 1];
        }
        int lost = 0;
        for (quint64 k = 1; k <= 600; ++k)
            lost += !seen.count(k);
        return std::array<int, 3>{lost, doubled, disorder};
    };
    EXPECT_EQ(tally(), (std::array<int, 3>{0, 0, 0})) << "lost, doubled, out of order";

    // The Windows half, killed and started again during a stream.
    received.clear();
    out = host->output().size();
    host->send("stream DummyStream 0x7F0 600 5\n");
    waitUntil([] { return false; }, 1000);
    b.bridge.reset();   // killed
    waitUntil([] { return false; }, 400);
    b.bridge = w.run(QStringLiteral("tevbridge.exe"), {QStringLiteral("--session"), b.session});
    ASSERT_TRUE(waitUntil([&] { return !streamed(out).isEmpty(); }, 30000));
    const std::array<int, 3> after = tally();
    EXPECT_EQ(after[1], 0) << "a message came twice";
    EXPECT_EQ(after[2], 0) << "out of order";
    EXPECT_TRUE(std::count(received.begin(), received.end(), 600u)) << "the stream did not go on after the restart";
    std::printf("[ figures  ] Windows half killed: %s; %d of 600 lost with it\n", qPrintable(streamed(out).trimmed()),
                after[0]);

    EXPECT_TRUE(sidecar.running());
}

} // namespace

namespace {

// tevbridge.exe against a Linux half the test plays: it shows the token
// first, mirrors what it is told, answers for the host's window, and drops
// a connection that sends garbage or a frame out of bounds, or dies, taking
// its mirrors with it, then connects again.
TEST(WineBridge, TheWindowsHalfDropsABadPeerAndComesBack)
{
    using tev::bridge::FrameBuffer;
    using tev::bridge::FrameReader;
    using tev::bridge::FrameWriter;
    WineWorld &w = WineWorld::get();
    if (!w.why.isEmpty())
        GTEST_FAIL() << w.why.toStdString();
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    const QString session = w.dir.path() + QStringLiteral("/fake.session");
    const QByteArray token = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
    ASSERT_TRUE(putBytes(session, QByteArray::number(server.serverPort()) + ' ' + token + '\n'));
    auto host = w.run(QStringLiteral("winhost.exe"), {w.dir.path() + QStringLiteral("/fakehost.ini")});
    ASSERT_TRUE(host->waitForOutput(QStringLiteral("hwnd "), 30000));
    const quint64 hwnd = handleOf(*host).toULongLong();
    auto bridge = w.run(QStringLiteral("tevbridge.exe"), {QStringLiteral("--session"), session});

    // The next connection, its token checked.
    auto connection = [&]() -> QTcpSocket * {
        if (!waitUntil([&] { return server.hasPendingConnections(); }, 30000))
            return nullptr;
        QTcpSocket *s = server.nextPendingConnection();
        FrameBuffer frames;
        std::optional<QByteArray> first;
        waitUntil([&] {
            frames.append(s->readAll());
            return (first = frames.next()).has_value();
        }, 5000);
        if (!first)
            return nullptr;
        FrameReader r(*first);
        return r.u8() == 'T' && r.text().toLatin1() == token ? s : nullptr;
    };
    auto finds = [&](const char *title, int found) { return findsWithin(*host, title, found, 3000) >= 0; };

    for (const QByteArray &bad : {QByteArray("\x00\x00\x10\x00", 4) + QByteArray(64, 'x'), QByteArray("garbage!"),
                                  QByteArray()}) {
        QTcpSocket *peer = connection();
        ASSERT_NE(peer, nullptr);
        peer->write(FrameWriter('O').text(QStringLiteral("DummyFake")).finish());
        EXPECT_TRUE(finds("DummyFake", 1));

        // Is the host's window there (it has a child), and a handle that is no window?
        peer->write(FrameWriter('Q').u32(7).u64(hwnd).finish() + FrameWriter('Q').u32(8).u64(0x7ffffff0).finish());
        FrameBuffer answers;
        std::vector<std::pair<quint32, int>> seen;
        waitUntil([&] {
            answers.append(peer->readAll());
            while (auto f = answers.next()) {
                FrameReader r(*f);
                if (r.u8() == 'H') {
                    const quint32 id = r.u32();
                    seen.emplace_back(id, r.u8());
                }
            }
            return seen.size() >= 2;
        }, 5000);
        EXPECT_EQ(seen, (std::vector<std::pair<quint32, int>>{{7, 1}, {8, 0}}));

        // Garbage, a frame out of bounds, or a peer that dies (empty): the
        // connection ends and the bridge connects again; the mirror stays
        // meanwhile, for a host that keeps its handle.
        if (bad.isEmpty())
            peer->abort();
        else
            peer->write(bad);
        EXPECT_TRUE(waitUntil([&] { return peer->state() == QAbstractSocket::UnconnectedState; }, 5000));
        EXPECT_TRUE(finds("DummyFake", 1));
        peer->deleteLater();
    }
    // A Linux half whose list of windows does not name it: the mirror goes.
    QTcpSocket *again = connection();
    ASSERT_NE(again, nullptr);
    again->write(FrameWriter('L').finish());
    EXPECT_TRUE(finds("DummyFake", 0));
    EXPECT_TRUE(bridge->running());
}

} // namespace
