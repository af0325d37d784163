// The telnet host list, the line assembly of both links and the network files.
#include "sidecar/cluster/sources.h"
#include "tests/harness/harness.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tev::cluster;

namespace {

TEST(TelnetHosts, EntriesOfTheHostList)
{
    const auto full = parseHostEntry(u" DB0SDX ; Spider node ; db0sdx.de:7300 ");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->name, u"DB0SDX");
    EXPECT_EQ(full->second, u"Spider node");
    EXPECT_EQ(full->host, u"db0sdx.de");
    EXPECT_EQ(full->port, 7300);
    const auto noPort = parseHostEntry(u"Local;x;cluster.example.org");
    ASSERT_TRUE(noPort);
    EXPECT_EQ(noPort->host, u"cluster.example.org");   // the whole host text, port 23
    EXPECT_EQ(noPort->port, 23);
    EXPECT_EQ(parseHostEntry(u"Local;x;host:")->port, 23);
    EXPECT_EQ(parseHostEntry(u"Local;x;host:99999")->port, 23);
    EXPECT_FALSE(parseHostEntry(u"Only;one semicolon"));
    EXPECT_FALSE(parseHostEntry(u"Telnet Command"));

    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("telnet.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("  A;b;c:1  \r\n\r\n   \r\nD;e;f\r\n");
    f.close();
    EXPECT_EQ(readHostList(f.fileName()), (QStringList{QStringLiteral("A;b;c:1"), QStringLiteral("D;e;f")}));
    EXPECT_TRUE(readHostList(dir.filePath(QStringLiteral("missing.txt"))).isEmpty());
}

TEST(TelnetLines, PromptsEndsAndNegotiation)
{
    TelnetAssembler a;
    QByteArray replies;
    // A node's greeting: WILL ECHO and DO NAWS, then a prompt without a line end.
    EXPECT_EQ(a.feed(QByteArray("\xFF\xFB\x01\xFF\xFD\x1FWelcome\r\n\r\nlogin: ", 25), &replies),
              (QStringList{QStringLiteral("Welcome"), QStringLiteral("login:")}));
    EXPECT_EQ(replies, QByteArray("\xFF\xFE\x01\xFF\xFC\x1F", 6));   // DONT ECHO, WONT NAWS
    // Lines arrive in pieces; NUL and BEL end lines; a sub-negotiation is skipped.
    EXPECT_TRUE(a.feed("DX de W3LPL:").isEmpty());
    EXPECT_EQ(a.feed(QByteArray("  14025.0\xFF\xFA\x18\x01\xFF\xF0 K1ABC\a", 22)),
              QStringList{QStringLiteral(" DX de W3LPL:  14025.0 K1ABC").mid(1)});
    EXPECT_EQ(a.feed(QByteArray("x\0yz\n", 5)), QStringList{QStringLiteral("yz")});   // one character is no line
    EXPECT_EQ(a.feed(QByteArray("\xFF\xFF\xE9t\n", 5)), QStringList{QStringLiteral("\u00ff\u00e9t")});
    // A peer that never ends its line cannot grow our buffer.
    const QStringList pieces = a.feed(QByteArray(100 * 1024, 'A'));
    EXPECT_EQ(pieces.size(), 100 * 1024 / kMaxLine);
    for (const QString &p : pieces)
        EXPECT_EQ(p.size(), kMaxLine);
    EXPECT_EQ(a.feed("Password:"), QStringList{QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAA").left(0) + QString(100 * 1024 % kMaxLine, u'A') + QStringLiteral("Password:")});
}

// What real and hostile nodes sent that once made the window deaf or lost
// a line: a sub-negotiation never ended, a raw 255 250 in a node's text, a
// half line left by a closed connection, the blank after "login: ".
TEST(TelnetLines, NegotiationOutOfBoundsAndANewConnection)
{
    const QByteArray spot = "DX de W3LPL:     14025.0  K1ABC        CW 20 dB                       1234Z";
    {
        TelnetAssembler a;
        const QStringList lines = a.feed(QByteArray("\xFF\xFA\x18", 3) + QByteArray(500, 'x') + "\r\n" + spot + "\r\n");
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.last(), QString::fromLatin1(spot));
    }
    {
        TelnetAssembler a;
        EXPECT_EQ(a.feed("Price \xFF\xFA 100\r\n" + spot + "\r\n").last(), QString::fromLatin1(spot));
    }
    {
        TelnetAssembler a;
        EXPECT_TRUE(a.feed("... cut by the clo").isEmpty());
        a.reset();
        EXPECT_EQ(a.feed("Welcome\r\n"), QStringList{QStringLiteral("Welcome")});
        a.feed(QByteArray("\xFF\xFA\x18", 3));   // a sub-negotiation cut by the close
        a.reset();
        EXPECT_EQ(a.feed("Welcome\r\n"), QStringList{QStringLiteral("Welcome")});
    }
    {
        TelnetAssembler a;
        EXPECT_EQ(a.feed("login: " + spot + "\r\n"),
                  (QStringList{QStringLiteral("login:"), QString::fromLatin1(spot)}));
        EXPECT_EQ(a.feed("login:   x y\r\n"), (QStringList{QStringLiteral("login:"), QStringLiteral("x y")}));
    }
}

TEST(TncLines, BothModes)
{
    TncAssembler host(false);
    EXPECT_EQ(host.feed(QByteArray("DX de A:\r\nB\r\n", 13)), QStringList{QStringLiteral("DX de A:")});
    EXPECT_EQ(host.feed(QByteArray("ab\rc\0d\n", 7)), QStringList{QStringLiteral("abcd")});
    TncAssembler terminal(true);
    EXPECT_EQ(terminal.feed("line one\r\nline two\r\n"), (QStringList{QStringLiteral("line one"), QStringLiteral("line two")}));
}

TEST(NetworkFiles, WrittenOnlyIntoAnExistingFolder)
{
    QTemporaryDir dir;
    EXPECT_TRUE(writeNetworkFile(dir.path(), QStringLiteral("DXSpot_1.pri"), {QStringLiteral("DX de A:"), QStringLiteral("XXX"), QStringLiteral("XXX")}));
    QFile f(dir.filePath(QStringLiteral("DXSpot_1.pri")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "DX de A:\r\nXXX\r\nXXX\r\n");
    EXPECT_FALSE(writeNetworkFile(dir.filePath(QStringLiteral("3")), QStringLiteral("x.pri"), {QStringLiteral("a")}));
}

} // namespace
