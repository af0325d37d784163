// winbridge as a real process on the test's bus, the test speaking for
// tevbridge.exe over loopback: the token, the mirrored windows, messages both
// ways, the host watch, and peers that misbehave.
#include "common/platform/host.h"
#include "common/platform/windowbus.h"
#include "tests/harness/harness.h"
#include "winbridge/frames.h"

#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <future>

#include <csignal>
#include <optional>

using namespace testing_support;
using tev::bridge::FrameBuffer;
using tev::bridge::FrameReader;
using tev::bridge::FrameWriter;

namespace {

struct Relay {
    TempStation station;
    QTemporaryDir runtime;
    QString session = runtime.path() + QStringLiteral("/bridge.session");
    std::unique_ptr<ProgramRun> relay;
    quint16 port = 0;
    QByteArray token;

    Relay()
    {
        relay = std::make_unique<ProgramRun>(QStringLiteral("winbridge"),
                                             QStringList{QStringLiteral("--folder"), station.path(),
                                                         QStringLiteral("--session"), session});
        EXPECT_TRUE(relay->waitForOutput(QStringLiteral("listening"), 5000));
        const QList<QByteArray> fields = fileBytes(session).split('\n').value(0).split(' ');
        if (fields.size() == 2) {
            port = quint16(fields[0].toUInt());
            token = fields[1];
        }
    }
};

// The Windows half, as the test plays it.
struct Peer {
    QTcpSocket socket;
    FrameBuffer frames;

    bool connectTo(quint16 port)
    {
        socket.connectToHost(QHostAddress::LocalHost, port);
        return socket.waitForConnected(3000);
    }
    void send(const QByteArray &bytes)
    {
        socket.write(bytes);
        socket.flush();
    }
    void hello(const QByteArray &token) { send(FrameWriter('T').text(QString::fromLatin1(token)).finish()); }
    std::optional<QByteArray> next(int ms = 3000)
    {
        std::optional<QByteArray> frame;
        waitUntil([&] {
            frames.append(socket.readAll());
            frame = frames.next();
            return frame.has_value();
        }, ms);
        return frame;
    }
    bool closed(int ms) { return waitUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, ms); }
    // The next frame of a type, others passed over.
    std::optional<QByteArray> nextOf(char type, int ms = 3000)
    {
        while (auto f = next(ms))
            if (!f->isEmpty() && f->at(0) == type)
                return f;
        return std::nullopt;
    }
};

bool bridgeUp() { return tev::platform::windowExists(u"TevLog"); }

QString titleOf(const QByteArray &frame)
{
    FrameReader r(frame);
    r.u8();
    return r.text();
}

TEST(BridgeRelay, RefusesPeersWithoutTheTokenAndKeepsServing)
{
    Relay r;
    ASSERT_NE(r.port, 0);
    ASSERT_EQ(r.token.size(), 64);
    EXPECT_EQ(QFile::permissions(r.session) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);

    struct Case {
        const char *name;
        QByteArray bytes;
    };
    QByteArray wrong = r.token;
    wrong[10] = wrong[10] == 'a' ? 'b' : 'a';
    const Case cases[] = {
        {"a wrong token", FrameWriter('T').text(QString::fromLatin1(wrong)).finish()},
        {"no token first", FrameWriter('M').text(QStringLiteral("DummyForm1")).u32(2053).u64(255).u64(0).text({}).u64(1).u64(1).finish()},
        {"garbage", QByteArray("GET / HTTP/1.0\r\n\r\n")},
        {"a megabyte frame", QByteArray("\x00\x00\x10\x00", 4) + QByteArray(1 << 20, 'T')},
        {"silence", QByteArray()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Peer p;
        ASSERT_TRUE(p.connectTo(r.port));
        p.send(c.bytes);
        EXPECT_TRUE(p.closed(5000));
        EXPECT_FALSE(bridgeUp());
    }
    Peer good;
    ASSERT_TRUE(good.connectTo(r.port));
    good.hello(r.token);
    EXPECT_TRUE(waitUntil(bridgeUp, 3000));
    EXPECT_TRUE(r.relay->running());
}

TEST(BridgeRelay, MirrorsTheCompanionWindowsAndCarriesTheirMessages)
{
    Relay r;
    tev::platform::MessageWindow sidecar(QStringLiteral("DummyForm1"));
    ASSERT_TRUE(sidecar.open());
    std::vector<std::array<qint64, 3>> received;
    QObject::connect(&sidecar, &tev::platform::MessageWindow::messageReceived,
                     [&](quint32 m, quint64 w, qint64 l) { received.push_back({qint64(m), qint64(w), l}); });

    Peer p;
    ASSERT_TRUE(p.connectTo(r.port));
    p.hello(r.token);
    const auto first = p.nextOf('O');
    ASSERT_TRUE(first);
    EXPECT_EQ(titleOf(*first), u"DummyForm1");   // there before the bridge came up

    {
        tev::platform::MessageWindow keyer(QStringLiteral("DummyForm"));
        ASSERT_TRUE(keyer.open());
        const auto opened = p.nextOf('O');
        ASSERT_TRUE(opened);
        EXPECT_EQ(titleOf(*opened), u"DummyForm");
    }
    const auto gone = p.nextOf('C');
    ASSERT_TRUE(gone);
    EXPECT_EQ(titleOf(*gone), u"DummyForm");

    // What the host posts to a mirror reaches the companion; a registered
    // message by its name; one sent again (its number handled already) is
    // dropped; a title that was never mirrored goes nowhere. All four are
    // acknowledged.
    const quint32 mmtty = tev::platform::registeredMessage(u"MMTTY");
    p.send(FrameWriter('M').text(QStringLiteral("DummyForm1")).u32(2053).u64(14).u64(0).text({}).u64(7).u64(1).finish()
           + FrameWriter('M').text(QStringLiteral("DummyForm1")).u32(0xC1AB).u64(3).u64(quint64(-1)).text(QStringLiteral("MMTTY")).u64(7).u64(2).finish()
           + FrameWriter('M').text(QStringLiteral("DummyForm1")).u32(2053).u64(14).u64(0).text({}).u64(7).u64(2).finish()
           + FrameWriter('M').text(QStringLiteral("Elsewhere")).u32(2053).u64(255).u64(0).text({}).u64(7).u64(3).finish());
    ASSERT_TRUE(waitUntil([&] { return received.size() >= 2; }, 3000));
    EXPECT_EQ(received[0], (std::array<qint64, 3>{2053, 14, 0}));
    EXPECT_EQ(received[1], (std::array<qint64, 3>{qint64(mmtty), 3, -1}));
    const auto ack = p.nextOf('A');
    ASSERT_TRUE(ack);
    FrameReader ar(*ack);
    ar.u8();
    EXPECT_EQ(ar.u32(), 4u);
    waitUntil([] { return false; }, 100);
    EXPECT_EQ(received.size(), 2u);

    // A key for the host: in front first, then the key with its modifier, to the window of MAIN-HWND.
    r.station.write(QStringLiteral("SETUP"), QStringLiteral("MAIN-HWND"), QStringLiteral("131174"));
    tev::Key_To_Host(r.station.profile(), 65, 1, 0);
    tev::platform::flushPosted();
    for (const quint32 expected : {tev::platform::WM_ACTIVATE, tev::platform::WM_KEYDOWN}) {
        const auto f = p.nextOf('P');
        ASSERT_TRUE(f);
        FrameReader fr(*f);
        fr.u8();
        EXPECT_EQ(fr.u64(), 131174u);
        EXPECT_EQ(fr.u32(), expected);
        const quint64 w = fr.u64(), l = fr.u64();
        if (expected == tev::platform::WM_KEYDOWN) {
            EXPECT_EQ(w, 65u);
            EXPECT_EQ(l, 1u);
        }
    }
}

TEST(BridgeRelay, TheHostWatchAsksTheWineSide)
{
    Relay r;
    qputenv("TEVLOG_BRIDGE_SESSION", QFile::encodeName(r.session));
    const QString station = r.station.path();
    // The session names the station it serves: there MAIN-HWND is a window
    // handle. Elsewhere it is a process id: the relay's lives, a number that
    // is no process (as a window handle may be) is gone.
    EXPECT_TRUE(fileBytes(r.session).contains("\nstation " + QFile::encodeName(station) + '\n'));
    EXPECT_TRUE(tev::platform::bridgeServes(station));
    TempStation elsewhere;
    EXPECT_TRUE(tev::platform::hostAlive(r.relay->pid(), elsewhere.path()));
    EXPECT_FALSE(tev::platform::hostAlive(0x7ffffff0, elsewhere.path()));
    EXPECT_FALSE(tev::platform::hostAlive(0, station));
    // Here, with the bridge not up yet: no verdict, for a while.
    EXPECT_TRUE(tev::platform::hostAlive(0x7ffffff0, station, 500));

    auto peer = std::make_unique<Peer>();
    ASSERT_TRUE(peer->connectTo(r.port));
    peer->hello(r.token);
    ASSERT_TRUE(waitUntil(bridgeUp, 3000));

    struct Case {
        const char *name;
        std::optional<quint8> answer;   // none: the Wine side stays silent
        bool expected;
    };
    for (const Case &c : {Case{"no answer: no verdict", std::nullopt, true}, Case{"a window with children", 1, true},
                          Case{"no such window", 0, false}}) {
        SCOPED_TRACE(c.name);
        auto alive = std::async(std::launch::async, [&] { return tev::platform::hostAlive(0x20066, station); });
        const auto q = peer->nextOf('Q');
        ASSERT_TRUE(q);
        FrameReader fr(*q);
        fr.u8();
        const quint32 id = fr.u32();
        EXPECT_EQ(fr.u64(), 0x20066u);
        if (c.answer)
            peer->send(FrameWriter('H').u32(id).u8(*c.answer).finish());
        waitUntil([&] { return alive.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 3000);
        ASSERT_EQ(alive.wait_for(std::chrono::seconds(0)), std::future_status::ready);
        EXPECT_EQ(alive.get(), c.expected);
    }

    // A frame that makes no sense ends the connection; the bridge goes down:
    // no verdict on the window handle until the bridge has been silent for
    // the grace time, then the host counts as gone; a new peer is served.
    peer->send(FrameWriter('Z').u32(1).finish());
    EXPECT_TRUE(peer->closed(3000));
    EXPECT_TRUE(waitUntil([] { return !bridgeUp(); }, 3000));
    EXPECT_TRUE(tev::platform::hostAlive(0x20066, station, 500));
    waitUntil([] { return false; }, 600);
    EXPECT_FALSE(tev::platform::hostAlive(0x20066, station, 500));
    Peer again;
    ASSERT_TRUE(again.connectTo(r.port));
    again.hello(r.token);
    EXPECT_TRUE(waitUntil(bridgeUp, 3000));

    // A dead peer: the bridge goes down at once. The relay ends: its session
    // goes with it, and the number is a process id again.
    again.socket.abort();
    EXPECT_TRUE(waitUntil([] { return !bridgeUp(); }, 3000));
    ::kill(pid_t(r.relay->pid()), SIGTERM);
    EXPECT_TRUE(r.relay->waitForExit(3000));
    EXPECT_FALSE(tev::platform::bridgeServes(station));
    EXPECT_FALSE(tev::platform::hostAlive(0x20066, station));
    qunsetenv("TEVLOG_BRIDGE_SESSION");
}

} // namespace
