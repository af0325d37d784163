// The cluster's transports on their own: the TNC on a real pseudo-terminal,
// a telnet node on loopback, and the station network's folder.
#include "common/folders.h"
#include "common/profile.h"
#include "sidecar/cluster/link/clusterhub.h"
#include "sidecar/cluster/link/networkfolder.h"
#include "sidecar/cluster/link/telnetlink.h"
#include "sidecar/cluster/link/tnclink.h"
#include "sidecar/spots/spotfiles.h"
#include "sidecar/spots/spotstore.h"
#include "tests/cluster/contest_station.h"
#include "tests/harness/harness.h"

#include <QDir>
#include <QScopeGuard>
#include <QElapsedTimer>
#include <QTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <algorithm>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

using namespace tev;
using namespace tev::cluster;
using namespace testing_support;

namespace {

// The far end of a serial line: a pseudo-terminal whose slave side the link opens.
struct FarEnd {
    int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    int slave = -1;
    QString name;
    QByteArray got;

    FarEnd()
    {
        ::grantpt(master);
        ::unlockpt(master);
        name = QString::fromLocal8Bit(::ptsname(master));
        // The test holds its own descriptor on the slave side, so the line stays up between the
        // link's opens and closes and the raw settings below apply to it.
        slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);   // keeps the line up, raw
        // Raw mode stops the terminal line discipline from changing bytes, so CR, ESC and Ctrl-C
        // reach the master exactly as the link wrote them, and the byte-for-byte expectations
        // below can hold.
        termios raw{};
        ::tcgetattr(slave, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(slave, TCSANOW, &raw);
        ::fcntl(master, F_SETFL, O_NONBLOCK);
    }
    ~FarEnd()
    {
        ::close(slave);
        ::close(master);
    }
    // Everything the link sent so far.
    const QByteArray &received()
    {
        char buffer[512];
        // Drains everything pending. The loop stops on 0 or on -1 (EAGAIN on the non-blocking
        // master), and got keeps growing across calls until a test clears it.
        for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;)
            got.append(buffer, n);
        return got;
    }
    bool receives(const QByteArray &bytes, int ms = 2000)
    {
        // Polls received() until the bytes appear. Because got accumulates, an expected sequence
        // may arrive split over several reads.
        return waitUntil([&] { return received().contains(bytes); }, ms);
    }
    // Writes straight into the master, so the link reads the bytes from its slave side. The result
    // is ignored and a short write is not retried.
    void send(const QByteArray &bytes) { [[maybe_unused]] const auto n = ::write(master, bytes.constData(), bytes.size()); }
};

// For each TNC mode: the bytes the link must send to start the mode, the INI line, a command, a
// plain text line, and the bytes it sends when it closes.
struct TncCase {
    const char *name, *mode;
    QByteArray start, ini, command, text, deini;
};

TEST(TncLinkOnALine, OpensInItsModeFramesAndCloses)
{
    // Host mode prefixes commands with ESC, and terminal mode prefixes them with Ctrl-C. In
    // terminal mode, closing sends three Ctrl-C and a CR before the DEINI line.
    const TncCase cases[] = {
        {"WA8DED host mode", "WA8DED HOSTMODE", QByteArray(kTncHostStart.data(), kTncHostStart.size()),
         "\x1BI DL7TEV\r", "\x1B" "C DB0ABC\r", "sh/dx\r", "\x1BJHOST 0\r"},
        {"terminal mode", "TERMINAL MODE", QByteArray(kTncTerminalStart.data(), kTncTerminalStart.size()),
         "I DL7TEV\r", "\x03" "C DB0ABC\r", "sh/dx\r", "\x03\x03\x03\rJHOST 0\r"},
    };
    for (const TncCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh station and pseudo-terminal, so no PR-TNC setting from the
        // previous mode carries over.
        TempStation station(false);
        FarEnd tnc;
        const Profile &p = station.profile();
        p.write(u"PR-TNC", u"PORT", tnc.name);
        p.write(u"PR-TNC", u"MODE", QString::fromLatin1(c.mode));
        p.write(u"PR-TNC", u"INI-2", u"I DL7TEV");
        p.write(u"PR-TNC", u"DEINI-1", u"JHOST 0");
        TncLink link(p);
        QStringList events;
        QObject::connect(&link, &TncLink::opened, [&] { events << QStringLiteral("opened"); });
        // Empty status texts are dropped, so events holds only "opened" and the INI text the link
        // reports while it starts.
        QObject::connect(&link, &TncLink::status, [&](const QString &t) {
            if (!t.isEmpty())
                events << t;
        });
        QStringList lines;
        QObject::connect(&link, &TncLink::lineReceived, [&](const QString &l) { lines << l; });

        ASSERT_EQ(link.open(), TncLink::Opening::Opened);
        EXPECT_EQ(link.terminalMode(), QByteArray(c.mode) == "TERMINAL MODE");
        EXPECT_EQ(events, (QStringList{QStringLiteral("opened"), QStringLiteral("I DL7TEV")}));
        // The mode's start sequence must come first, directly followed by the INI-2 line. On
        // failure the hex dump shows what did arrive.
        ASSERT_TRUE(tnc.receives(c.start + c.ini)) << tnc.got.toHex().toStdString();
        // Cleared so the next check sees only the command and the text, not the start bytes again.
        tnc.got.clear();
        link.sendCommand(QStringLiteral("C DB0ABC"));
        link.sendText(QStringLiteral("sh/dx"));
        EXPECT_TRUE(tnc.receives(c.command + c.text)) << tnc.got.toHex().toStdString();

        tnc.send("DX de DL1ABC:     14025.0  K1ABC        cq                            1200Z\r\n");
        EXPECT_TRUE(waitUntil([&] { return !lines.isEmpty(); }, 2000));
        EXPECT_TRUE(lines.value(0).startsWith(u"DX de DL1ABC:"));

        tnc.got.clear();
        // After the clear, the exact comparison proves that closing sends only the DEINI bytes of
        // the mode and nothing more.
        link.close();
        EXPECT_FALSE(link.isOpen());
        EXPECT_EQ(tnc.received(), c.deini);
    }
}

TEST(TncLinkOnALine, NoPortAndAPortThatCannotOpen)
{
    TempStation station(false);
    TncLink link(station.profile());
    // With no PORT set the link reports NoPort. A path that does not exist gives Failed, and
    // sendText and close are then called on a link that never opened.
    EXPECT_EQ(link.open(), TncLink::Opening::NoPort);
    station.write(QStringLiteral("PR-TNC"), QStringLiteral("PORT"), station.file(QStringLiteral("no-such-line")));
    EXPECT_EQ(link.open(), TncLink::Opening::Failed);
    EXPECT_FALSE(link.isOpen());
    link.sendText(QStringLiteral("nothing happens"));
    link.close();
}

TEST(TelnetLinkToANode, NegotiationLinesLoginAndEnd)
{
    // The whole exchange runs once with TELNET-AUTOCONNECT on and once with it off.
    for (const bool autoLogin : {true, false}) {
        SCOPED_TRACE(autoLogin ? "automatic login" : "no automatic login");
        TempStation station(false);
        station.write(QStringLiteral("PR-TNC"), QStringLiteral("TELNET-AUTOCONNECT"), autoLogin ? QStringLiteral("1") : QStringLiteral("0"));
        QTcpServer node;
        ASSERT_TRUE(node.listen(QHostAddress::LocalHost));
        TelnetLink link(station.profile(), [] { return QStringLiteral("DL7TEV"); });
        QStringList lines;
        bool ended = false;
        QObject::connect(&link, &TelnetLink::lineReceived, [&](const QString &l) { lines << l; });
        QObject::connect(&link, &TelnetLink::ended, [&] { ended = true; });

        ASSERT_TRUE(link.connectTo(TelnetHost{QStringLiteral("test"), QString(), QStringLiteral("127.0.0.1"), node.serverPort()}));
        // A second connectTo while the first connection is active is refused.
        EXPECT_FALSE(link.connectTo(TelnetHost{QStringLiteral("again"), QString(), QStringLiteral("127.0.0.1"), node.serverPort()}));
        ASSERT_TRUE(waitUntil([&] { return node.hasPendingConnections(); }, 3000));
        QTcpSocket *peer = node.nextPendingConnection();
        ASSERT_TRUE(waitUntil([&] { return link.connected(); }, 3000));

        QByteArray fromLink;
        // IAC WILL ECHO is 0xFF 0xFB 0x01. The link answers IAC DONT ECHO (0xFF 0xFE 0x01) in both
        // runs, and with automatic login it follows the prompt with the call from the lambda.
        peer->write("Welcome\r\n\xFF\xFB\x01login: ");   // IAC WILL ECHO, a prompt without a line end
        const QByteArray expected = autoLogin ? QByteArray("\xFF\xFE\x01" "DL7TEV\r\n") : QByteArray("\xFF\xFE\x01");
        // fromLink gathers each readAll. Equality, not containment, shows that nothing more than
        // the expected reply was sent.
        EXPECT_TRUE(waitUntil([&] {
            fromLink += peer->readAll();
            return fromLink == expected;
        }, 2000)) << fromLink.toHex().toStdString();
        // The prompt had no line end and ended in a space, yet it is listed as the line "login:".
        EXPECT_EQ(lines, (QStringList{QStringLiteral("Welcome"), QStringLiteral("login:")}));

        link.sendLine(QStringLiteral("sh/dx"));
        EXPECT_TRUE(waitUntil([&] {
            fromLink += peer->readAll();
            return fromLink.endsWith("sh/dx\r\n");
        }, 2000));
        peer->close();
        EXPECT_TRUE(waitUntil([&] { return ended; }, 3000));
        // After ended, idle() becomes true. Only then can a new connectTo succeed.
        EXPECT_TRUE(waitUntil([&] { return link.idle(); }, 3000));
    }
}

// A backlog of 30,000 lines in one write: the event loop keeps turning while
// the lines are handled, and a new connection starts without the old half line.
TEST(TelnetLinkToANode, ABacklogInSlicesAndAFreshStart)
{
    TempStation station(false);
    QTcpServer node;
    ASSERT_TRUE(node.listen(QHostAddress::LocalHost));
    TelnetLink link(station.profile(), [] { return QStringLiteral("DL7TEV"); });
    int lines = 0, turnsWhileBusy = 0;
    QStringList last;
    QObject::connect(&link, &TelnetLink::lineReceived, [&](const QString &l) {
        ++lines;
        last = {l};
        // 30,000 lines × 20 µs is about 0.6 s of handling, long enough to starve the timer if the
        // link handled the whole backlog in one pass.
        QElapsedTimer spent;   // a handler with some work to do: 30,000 x 20 us
        spent.start();
        while (spent.nsecsElapsed() < 20000) {
        }
    });
    // A zero-interval timer fires once per turn of the event loop. Only turns between the first
    // and the last line of the backlog count.
    QTimer turns;
    turns.setInterval(0);
    QObject::connect(&turns, &QTimer::timeout, [&] {
        if (lines > 0 && lines < 30000)
            ++turnsWhileBusy;
    });
    turns.start();
    ASSERT_TRUE(link.connectTo(TelnetHost{QStringLiteral("test"), QString(), QStringLiteral("127.0.0.1"), node.serverPort()}));
    ASSERT_TRUE(waitUntil([&] { return node.hasPendingConnections(); }, 3000));
    QTcpSocket *peer = node.nextPendingConnection();
    ASSERT_TRUE(waitUntil([&] { return link.connected(); }, 3000));
    QByteArray backlog;
    for (int i = 0; i < 30000; ++i)
        backlog += "DX de W3LPL:     14025.0  K1ABC        CW 20 dB                       1234Z\r\n";
    // The trailing "half a line" has no line end, so it stays pending in the link when the node
    // closes.
    peer->write(backlog + "half a line");
    ASSERT_TRUE(waitUntil([&] { return lines >= 30000; }, 30000));
    // More than five turns during the backlog show that the link hands the lines on in slices and
    // returns to the event loop between them.
    EXPECT_GT(turnsWhileBusy, 5);

    // The node goes; the next connection does not begin with "half a line".
    peer->close();
    // Waits for idle first, because connectTo refuses while a connection is still active.
    ASSERT_TRUE(waitUntil([&] { return link.idle(); }, 3000));
    ASSERT_TRUE(link.connectTo(TelnetHost{QStringLiteral("test"), QString(), QStringLiteral("127.0.0.1"), node.serverPort()}));
    ASSERT_TRUE(waitUntil([&] { return node.hasPendingConnections(); }, 3000));
    peer = node.nextPendingConnection();
    ASSERT_TRUE(waitUntil([&] { return link.connected(); }, 3000));
    peer->write("Welcome\r\n");
    // last holds only the latest line. If the pending half line had survived, the first line would
    // read "half a lineWelcome" rather than "Welcome".
    ASSERT_TRUE(waitUntil([&] { return last == QStringList{QStringLiteral("Welcome")}; }, 3000)) << last.join(u'|').toStdString();
}

TEST(TelnetLinkToANode, ANodeThatIsNotThereEnds)
{
    TempStation station(false);
    // A loopback port with nothing listening. 0 means no port could be found.
    const quint16 closedPort = freeLoopbackPort();
    ASSERT_NE(closedPort, 0);
    TelnetLink link(station.profile(), [] { return QString(); });
    bool ended = false;
    QObject::connect(&link, &TelnetLink::ended, [&] { ended = true; });
    // connectTo still succeeds here, because the refused connection is reported later through
    // ended.
    ASSERT_TRUE(link.connectTo(TelnetHost{QStringLiteral("gone"), QString(), QStringLiteral("127.0.0.1"), closedPort}));
    EXPECT_TRUE(waitUntil([&] { return ended; }, 3000));
    // Sending after the link has ended is exercised with no node there.
    link.sendLine(QStringLiteral("ignored"));
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened gives empty bytes, so a missing file fails the equality checks
    // below.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(NetworkFolderOfAStation, WritesTakesAndDiscards)
{
    TempStation station(false);
    // Station number 3 names the folder ".../3/" and appears as the second line of each text and
    // announcement file.
    station.write(QStringLiteral("NETWORK"), QStringLiteral("STATIONNUMBER"), QStringLiteral("3"));
    NetworkFolder folder(station.folders(), station.profile());
    EXPECT_TRUE(folder.path().endsWith(u"/3/"));
    EXPECT_FALSE(folder.exists());
    EXPECT_FALSE(folder.sendSpot(QStringLiteral("DX de A:")));   // no folder: nothing written

    ASSERT_TRUE(QDir().mkpath(folder.path()));
    EXPECT_TRUE(folder.sendSpot(QStringLiteral("DX de A:")));
    EXPECT_TRUE(folder.sendSpot(QStringLiteral("DX de B:")));
    EXPECT_TRUE(folder.sendText(QStringLiteral("hello")));
    EXPECT_TRUE(folder.sendAnnouncement(QStringLiteral("dx 14025 K1ABC")));
    // The failed sendSpot above consumed spot number 1, so A became DXSpot_2 and B became
    // DXSpot_3. Text and announcement files count separately, each starting at 1.
    EXPECT_FALSE(QFile::exists(folder.path() + QStringLiteral("DXSpot_1.pri")));   // the number was used all the same
    // Spot files hold the line followed by two XXX lines. Text and announcement files hold the
    // line, the station number and one XXX line.
    EXPECT_EQ(fileBytes(folder.path() + QStringLiteral("DXSpot_3.pri")), "DX de B:\r\nXXX\r\nXXX\r\n");
    EXPECT_EQ(fileBytes(folder.path() + QStringLiteral("Text_1.pra")), "hello\r\n3\r\nXXX\r\n");
    EXPECT_EQ(fileBytes(folder.path() + QStringLiteral("DXAnnounce_1.pra")), "dx 14025 K1ABC\r\n3\r\nXXX\r\n");

    for (const char *name : {"b.pro", "a.pro", "empty.pro", "c.prs"}) {
        QFile f(folder.path() + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // empty.pro stays empty, and c.prs does not match the "*.pro" pattern taken next.
        if (QByteArray(name) != "empty.pro")
            f.write(QByteArray("line of ") + name + "\r\nsecond\r\n");
    }
    QStringList taken;
    // Only the first line of each file is passed on, in name order (a before b). The empty file
    // gives no line, and every matched file is removed, the empty one too.
    folder.takeFiles(QStringLiteral("*.pro"), 0, [&](const QString &line) { taken << line; });
    EXPECT_EQ(taken, (QStringList{QStringLiteral("line of a.pro"), QStringLiteral("line of b.pro")}));
    EXPECT_TRUE(QDir(folder.path()).entryList({QStringLiteral("*.pro")}, QDir::Files).isEmpty());
    // discardFiles deletes matching files without handing on any line.
    folder.discardFiles(QStringLiteral("*.prs"), 0);
    EXPECT_FALSE(QFile::exists(folder.path() + QStringLiteral("c.prs")));
}

} // namespace

namespace {

// The cluster's work without its window: the station network said to be
// off, a node's spot listed, the host's DX spot command sent to the node
// and echoed, and "QUIT" ending the link.
TEST(ClusterHubWithoutAWindow, ListsANodesSpotAndSendsTheHostsDxSpot)
{
    ContestStation s;
    ClusterHub hub(s.station);
    std::vector<std::pair<int, QString>> listed;
    // Each listed line is recorded with the source list it went to, so later checks can tell
    // Telnet from Network.
    QObject::connect(&hub, &ClusterHub::listed, [&](int source, const QString &line) { listed.emplace_back(source, line); });
    auto listedIn = [&](int source, const QString &text) {
        return std::any_of(listed.begin(), listed.end(), [&](const auto &l) { return l.first == source && l.second.contains(text); });
    };
    // With no station network, openNetwork fails but still lists its reason, and every line listed
    // so far went to the Network list.
    EXPECT_FALSE(hub.openNetwork());   // no station network here: its list says so
    EXPECT_FALSE(listed.empty());
    EXPECT_TRUE(std::all_of(listed.begin(), listed.end(), [](const auto &l) { return l.first == Network; }));

    QTcpServer node;
    ASSERT_TRUE(node.listen(QHostAddress::LocalHost));
    ASSERT_TRUE(hub.telnet().connectTo(TelnetHost{QStringLiteral("test"), QString(), QStringLiteral("127.0.0.1"), node.serverPort()}));
    ASSERT_TRUE(waitUntil([&] { return node.hasPendingConnections(); }, 3000));
    QTcpSocket *peer = node.nextPendingConnection();
    ASSERT_TRUE(waitUntil([&] { return hub.telnet().connected(); }, 3000));
    peer->write((dxde("DL1XYZ", 21035.0, "DA1NEW") + QStringLiteral("\r\n")).toLatin1());
    EXPECT_TRUE(waitUntil([&] { return listedIn(Telnet, QStringLiteral("DA1NEW")); }, 3000));

    s.folder.write(QStringLiteral("PR-TNC"), QStringLiteral("DXSPOTSEND"), QStringLiteral("DX 21035.0 DA1NEW 599"));
    // The timer handler sends the host's DXSPOTSEND command to the node with CRLF, clears the key,
    // and lists the command in the Telnet list.
    hub.DXSpotSendenTimer_Timer();
    QByteArray fromHub;
    EXPECT_TRUE(waitUntil([&] {
        fromHub += peer->readAll();
        return fromHub.contains("DX 21035.0 DA1NEW 599\r\n");
    }, 3000)) << fromHub.toStdString();
    EXPECT_TRUE(s.folder.read(QStringLiteral("PR-TNC"), QStringLiteral("DXSPOTSEND")).isEmpty());
    EXPECT_TRUE(listedIn(Telnet, QStringLiteral("DX 21035.0 DA1NEW 599")));

    // sendTelnet returns false for an ordinary command and true for "quit", after which the link
    // goes idle.
    EXPECT_FALSE(hub.sendTelnet(QStringLiteral("sh/dx")));
    EXPECT_TRUE(hub.sendTelnet(QStringLiteral("quit")));
    EXPECT_TRUE(waitUntil([&] { return hub.telnet().idle(); }, 3000));
}

// The first radio of an SO2R pair copies its band files into the second's
// folder: the copy holds the spot stored a moment ago, though band files
// reach the disk only once a second.
TEST(ClusterHubWithoutAWindow, TheSecondRadiosCopyHoldsTheLatestSpot)
{
    ContestStation s;
    // SO2R enabled with SO2R set to 0 makes this station the first radio of the pair, the one that
    // copies its files.
    s.folder.write(QStringLiteral("NETWORK"), QStringLiteral("SO2R-ENABLED"), QStringLiteral("1"));
    s.folder.write(QStringLiteral("NETWORK"), QStringLiteral("SO2R"), QStringLiteral("0"));
    // The second radio's Temp folder must exist before there is anywhere to copy into.
    ASSERT_TRUE(QDir().mkpath(s.station.folders.SO2RPath + QStringLiteral("Temp")));
    ClusterHub hub(s.station);
    Profile::followEventLoop(true);   // as in the program: writes wait for the end of the pass, band files longer
    // Restores the normal write behaviour on every way out, including a failed assertion.
    const auto off = qScopeGuard([] { Profile::followEventLoop(false); });
    // The copy keeps the band file's own file name for 20 m, placed in the SO2R Temp folder.
    const QString copy = s.station.folders.SO2RPath + QStringLiteral("Temp/")
        + QFileInfo(s.station.folders.resolve(spots::bandFile(u"20"))).fileName();
    // Two spots in turn show that each call refreshes the copy, not only the first one.
    for (const char *call : {"DA1ONE", "DA1TWO"}) {
        s.station.spots.store(u"20", dxde("DL1XYZ", 14025.0, call));
        // The copy is made right after store, with no event loop turn between them, so it must
        // already include the spot that has not yet reached the disk.
        hub.copySo2rFiles();
        QFile file(copy);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << call;
        EXPECT_TRUE(file.readAll().contains(call)) << call;
    }
}

} // namespace
