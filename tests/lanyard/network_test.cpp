// The station network on a temporary shared folder: a master and two slaves
// (stations 1, 2 and 3) with their own folders, passing files as the host,
// the cluster window and the talk window drop them.
#include "common/logging.h"
#include "lanyard/network.h"
#include "tests/harness/harness.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tev::lanyard;
using testing_support::fileBytes;
using testing_support::putBytes;
using testing_support::SmallDisk;

namespace {

struct Shack {
    QTemporaryDir dir;
    std::vector<Network> stations;   // index 0: the master, station 1

    explicit Shack(std::vector<int> numbers = {1, 2, 3})
    {
        const QString master = dir.filePath(QStringLiteral("s1/Network/"));
        for (int n : numbers) {
            const QString own = dir.filePath(QStringLiteral("s%1/Network/").arg(n));
            for (int box = 1; box <= kStations; ++box)
                QDir().mkpath(own + QString::number(box));
            stations.emplace_back(Settings{n, n == 1 ? 1 : 0, own, master});
        }
    }
    Network &master() { return stations[0]; }
    Network &station(int n)
    {
        for (Network &s : stations)
            if (s.settings().station == n)
                return s;
        throw std::out_of_range("station");
    }
    QString box(int n) { return station(n).settings().ownBox(); }
    // Every host writes its status; the master's bookkeeping; a pass everywhere (slaves, then master, then slaves).
    void status(int n, int counter, const QString &rest = QStringLiteral("20\r\n14025.0\r\nCW\r\n\r\nRUN\r\n"))
    {
        putBytes(station(n).settings().ownNetwork + QStringLiteral("status%1.net").arg(n),
                 (QString::number(counter) + QStringLiteral("\r\n") + rest).toLatin1());
    }
    void round()
    {
        QThread::msleep(40);   // files older than the settling time
        for (Network &s : stations)
            if (s.isSlave())
                s.pass();
        master().pass();
        for (Network &s : stations)
            if (s.isSlave())
                s.pass();
    }
    // All three stations online, for long enough, and every slave told so.
    void allOnline()
    {
        for (int n : {1, 2, 3})
            status(n, 50);
        bookkeeping();
        round();
    }
    void bookkeeping()
    {
        for (Network &s : stations)
            if (s.isSlave())
                s.copyStatusToMaster();
        master().readStatusFiles();
        master().writeOnlineFile();
    }
    std::map<QString, int> files(int n, const QString &extension)
    {
        std::map<QString, int> out;
        for (const QString &f : filesWith(box(n), extension))
            ++out[f];
        return out;
    }
};

TEST(StationNetwork, FilesReachEveryOtherStationOnceAndTalkTheSenderToo)
{
    Shack s;
    for (int n : {1, 2, 3})
        s.status(n, 5);
    s.bookkeeping();
    EXPECT_EQ(s.master().online().count(), 3);
    EXPECT_EQ(s.master().online().lines[1], u" 2: 20m 14025.0   CW RUN ");
    s.round();   // the slaves read online.net
    EXPECT_EQ(s.station(3).online().count(), 3);

    // A talk line from 3: at 1, 2 and 3 as .mgo, once. A QSO file from 2: at 1 and 3 as .out, not at 2.
    ASSERT_TRUE(putBytes(s.box(3) + QStringLiteral("NetTalk_3_20261213120000_1.mgi"), "3\r\nQRV on 40?\r\nXXX\r\n"));
    ASSERT_TRUE(putBytes(s.box(2) + QStringLiteral("QSO_17.in"), "a QSO line\r\n"));
    ASSERT_TRUE(putBytes(s.box(2) + QStringLiteral("DXSpot_1.pri"), "DX de DL1ABC: 14025.0 K1ABC\r\nXXX\r\nXXX\r\n"));
    s.round();
    s.round();
    for (int n : {1, 2, 3}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(s.files(n, QStringLiteral("mgo")), (std::map<QString, int>{{QStringLiteral("NetTalk_3_20261213120000_1.mgo"), 1}}));
        EXPECT_EQ(fileBytes(s.box(n) + QStringLiteral("NetTalk_3_20261213120000_1.mgo")), "3\r\nQRV on 40?\r\nXXX\r\n");
        EXPECT_EQ(s.files(n, QStringLiteral("out")).size(), n == 2 ? 0u : 1u);
        EXPECT_EQ(s.files(n, QStringLiteral("pro")).size(), n == 2 ? 0u : 1u);
    }
    // Nothing left over, nothing sent again.
    EXPECT_TRUE(filesWith(s.box(3), QStringLiteral("mgi")).isEmpty());
    EXPECT_TRUE(filesWith(s.box(3), QStringLiteral("mgi.sent")).isEmpty());
    for (int n : {1, 2, 3})
        QDir(s.box(n)).removeRecursively(), QDir().mkpath(s.box(n));
    s.round();
    s.round();
    for (int n : {1, 2, 3})
        EXPECT_TRUE(QDir(s.box(n)).entryList(QDir::Files).isEmpty()) << n;
}

TEST(StationNetwork, ASlowMasterNeverMakesASlaveSendTwice)
{
    Shack s;
    for (int n : {1, 2, 3})
        s.status(n, 5);
    s.bookkeeping();
    s.round();
    ASSERT_TRUE(putBytes(s.box(2) + QStringLiteral("QSO_18.in"), "late\r\n"));
    QThread::msleep(40);
    // The slave hands it over several times before the master comes round.
    for (int i = 0; i < 5; ++i)
        s.station(2).pass();
    s.master().pass();
    s.round();
    s.round();
    EXPECT_EQ(s.files(1, QStringLiteral("out")).size(), 1u);
    EXPECT_EQ(s.files(3, QStringLiteral("out")).size(), 1u);
    EXPECT_TRUE(QDir(s.box(2)).entryList(QDir::Files).isEmpty());
}

TEST(StationNetwork, NoStationSpeaksForAnotherAndBadInputIsBounded)
{
    Shack s;
    for (int n : {1, 2, 3})
        s.status(n, 5);
    s.bookkeeping();
    s.round();
    // Station 2 claims to be station 3: dropped at the master.
    ASSERT_TRUE(putBytes(s.box(2) + QStringLiteral("NetTalk_2_x.mgi"), "3\r\nI am three\r\nXXX\r\n"));
    ASSERT_TRUE(putBytes(s.box(2) + QStringLiteral("Text_1.pra"), "hello\r\n3\r\nXXX\r\n"));
    // A hundred QSO files at once, and a poison file of binary noise.
    for (int i = 0; i < 100; ++i)
        putBytes(s.box(3) + QStringLiteral("QSO_%1.in").arg(i, 3, 10, QLatin1Char('0')), QByteArray::number(i));
    putBytes(s.box(3) + QStringLiteral("poison.in"), QByteArray(5000, '\0') + "\xff\xfe");
    s.round();
    s.round();
    for (int n : {1, 2, 3}) {
        EXPECT_TRUE(filesWith(s.box(n), QStringLiteral("mgo")).isEmpty()) << n;
        EXPECT_TRUE(filesWith(s.box(n), QStringLiteral("prs")).isEmpty()) << n;
    }
    EXPECT_EQ(s.files(1, QStringLiteral("out")).size(), 101u);
    EXPECT_EQ(s.files(2, QStringLiteral("out")).size(), 101u);
    EXPECT_TRUE(s.files(3, QStringLiteral("out")).empty());

    // Station numbers out of range do nothing; an unreachable master leaves the file where it is.
    Network zero(Settings{0, 0, s.dir.filePath(QStringLiteral("s2/Network/")), s.dir.filePath(QStringLiteral("s1/Network/"))});
    Network thirteen(Settings{13, 1, s.dir.filePath(QStringLiteral("s2/Network/")), s.dir.filePath(QStringLiteral("s1/Network/"))});
    zero.pass();
    thirteen.pass();
    Network cut(Settings{2, 0, s.dir.filePath(QStringLiteral("s2/Network/")), QStringLiteral("/nonexistent/share/Network/")});
    putBytes(s.box(2) + QStringLiteral("QSO_19.in"), "waits\r\n");
    QThread::msleep(40);
    cut.pass();
    EXPECT_FALSE(cut.lastError().isEmpty());
    EXPECT_TRUE(QFile::exists(s.box(2) + QStringLiteral("QSO_19.in")));
}

TEST(StationNetwork, OnlineListAndClock)
{
    Shack s;
    s.status(1, 5);
    s.status(2, 1);                                      // offline at the next pass
    s.status(3, 3, QStringLiteral("40\r\n"));            // a short file: the rest empty, not station 2's
    s.bookkeeping();
    const Online &o = s.master().online();
    EXPECT_TRUE(o.online[0]);
    EXPECT_FALSE(o.online[1]);
    EXPECT_EQ(o.lines[2], u" 3: 40m                  ");
    EXPECT_EQ(o.counters[1], 1);
    // Without a refresh (its host silent), a counter of 3 keeps station 3 online for one more pass.
    s.master().readStatusFiles();
    EXPECT_TRUE(s.master().online().online[2]);
    s.master().readStatusFiles();
    EXPECT_FALSE(s.master().online().online[2]);
    s.master().writeOnlineFile();
    const QStringList online = QString::fromLatin1(fileBytes(s.master().settings().ownNetwork + QStringLiteral("online.net")))
                                   .split(QStringLiteral("\r\n"));
    EXPECT_EQ(online.value(0), u"100000000000");
    EXPECT_EQ(online.value(15), u" 1");   // the counter as found, before it was lowered

    // The clock carries its date: just before midnight stays the day before.
    const QDateTime late(QDate(2026, 12, 13), QTime(23, 59, 58), Qt::UTC);
    s.master().writeClock(late);
    EXPECT_EQ(Network::readClock(s.master().settings().ownNetwork + QStringLiteral("clock.net")), late);
    EXPECT_TRUE(fileBytes(s.master().settings().ownNetwork + QStringLiteral("clock.net")).contains("TIME="));
}

} // namespace

// The master's share full: nothing is delivered empty and nothing is lost.
// A slave's talk line waits in its box at the master while no copy can be
// written, and reaches every station once when there is room again.
TEST(StationNetwork, AFullShareDeliversNothingEmptyAndLosesNothing)
{
    Shack s;
    SmallDisk share(s.dir.filePath(QStringLiteral("s1")), "96k");
    if (!share.mounted())
        GTEST_SKIP() << share.why().toStdString();
    for (int box = 1; box <= kStations; ++box)
        QDir().mkpath(s.box(1).chopped(2) + QString::number(box));
    s.allOnline();
    const QByteArray line = "2\r\nQRV on 40?\r\n" + QByteArray(2000, 'x') + "\r\n";
    ASSERT_TRUE(putBytes(s.box(2) + QStringLiteral("NetTalk_2_20261213120000_1.mgi"), line));
    QThread::msleep(40);
    s.station(2).pass();   // the slave hands it to its box at the master
    ASSERT_EQ(filesWith(s.station(2).settings().masterBox(2), QStringLiteral("mgi")).size(), 1);
    const QString filler = share.fill();
    for (int i = 0; i < 3; ++i)
        s.round();
    for (int n : {1, 2, 3}) {
        EXPECT_TRUE(s.files(n, QStringLiteral("mgo")).empty()) << n;   // none, empty or not
        EXPECT_TRUE(QDir(s.box(n)).entryList({QStringLiteral(".*.part")}, QDir::Files | QDir::Hidden).isEmpty()) << n;
    }
    ASSERT_TRUE(QFile::remove(filler));
    s.round();
    s.round();
    for (int n : {1, 2, 3}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(s.files(n, QStringLiteral("mgo")), (std::map<QString, int>{{QStringLiteral("NetTalk_2_20261213120000_1.mgo"), 1}}));
        EXPECT_EQ(fileBytes(s.box(n) + QStringLiteral("NetTalk_2_20261213120000_1.mgo")), line);
    }
}

// A station plants links in the share: one to a file only the master's user
// may read, one to a FIFO. Neither is followed or delivered, and the network
// goes on.
TEST(StationNetwork, LinksAndOtherNonFilesAreNeverTaken)
{
    Shack s;
    s.allOnline();
    const QString secret = s.dir.filePath(QStringLiteral("network.key"));
    ASSERT_TRUE(putBytes(secret, "the master's secret\r\n"));
    const QString atMaster = s.station(1).settings().masterBox(3);
    ASSERT_TRUE(QFile::link(secret, atMaster + QStringLiteral("leak.in")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(atMaster + QStringLiteral("wait.in")).constData(), 0600), 0);
    ASSERT_TRUE(putBytes(s.box(2) + QStringLiteral("QSO_19.in"), "a QSO line\r\n"));
    s.round();
    s.round();
    for (int n : {1, 2, 3}) {
        SCOPED_TRACE(n);
        for (const QString &f : QDir(s.box(n)).entryList(QDir::Files | QDir::System))
            EXPECT_FALSE(fileBytes(s.box(n) + f).contains("secret")) << f.toStdString();
        EXPECT_EQ(s.files(n, QStringLiteral("out")).size(), n == 2 ? 0u : 1u);
    }
    EXPECT_EQ(fileBytes(secret), "the master's secret\r\n");
}

// A status file's counter at the edge of an int, and a status line in
// Windows-1252 (the euro sign is byte 0x80): counted down without overflow,
// and written back byte for byte.
TEST(StationNetwork, StatusCountersAndTextsKeepTheirRange)
{
    Shack s;
    s.status(1, 5);
    putBytes(s.master().settings().ownNetwork + QStringLiteral("status2.net"),
             "-2147483648\r\n20\r\n14025.0\r\nCW\r\n\r\nRUN\r\n\x80 5 \x96 \x91QRV\x92\r\n");
    s.master().readStatusFiles();
    EXPECT_FALSE(s.master().online().online[1]);
    EXPECT_EQ(s.master().online().counters[1], -1'000'000'000);
    EXPECT_TRUE(fileBytes(s.master().settings().ownNetwork + QStringLiteral("status2.net"))
                    .contains("\x80 5 \x96 \x91QRV\x92\r\n"));
}

// A file far larger than its kind ever is (a 5 MiB QSO file at a slave, a
// 2 MiB talk file in a box at the master) is set aside, once, and passed on
// to no one; the others go on.
TEST(StationNetwork, OversizedFilesAreSetAsideNotPassedOn)
{
    Shack s;
    s.allOnline();
    auto sparse = [](const QString &path, qint64 size) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.resize(size);
    };
    ASSERT_TRUE(sparse(s.box(2) + QStringLiteral("QSO_20.in"), 5 << 20));
    ASSERT_TRUE(sparse(s.station(1).settings().masterBox(3) + QStringLiteral("NetTalk_3_1.mgi"), 2 << 20));
    ASSERT_TRUE(putBytes(s.box(2) + QStringLiteral("QSO_21.in"), "a QSO line\r\n"));
    QTemporaryDir logDir;
    const QString log = logDir.filePath(QStringLiteral("lanyard.log"));
    const auto stopLog = qScopeGuard([] { tev::keepProgramLog({}); });
    tev::keepProgramLog(log);
    s.round();
    s.round();
    // The operator finds each refusal in the log after the contest, once.
    EXPECT_EQ(fileBytes(log).count("QSO_20.in: 5242880 bytes, too large for a .in file; set aside"), 1) << fileBytes(log).toStdString();
    EXPECT_EQ(fileBytes(log).count("NetTalk_3_1.mgi: 2097152 bytes"), 1) << fileBytes(log).toStdString();
    for (int n : {1, 2, 3}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(s.files(n, QStringLiteral("out")).size(), n == 2 ? 0u : 1u);
        EXPECT_TRUE(s.files(n, QStringLiteral("mgo")).empty());
    }
    EXPECT_TRUE(QFile::exists(s.box(2) + QStringLiteral("QSO_20.in.refused")));
    EXPECT_TRUE(QFile::exists(s.station(1).settings().masterBox(3) + QStringLiteral("NetTalk_3_1.mgi.refused")));
}

// A file whose name is not UTF-8 (a station on another system): set aside
// once, its bad bytes as '_', and the others go on.
TEST(StationNetwork, ANameThatIsNotUtf8IsSetAsideOnce)
{
    Shack s;
    s.allOnline();
    const QByteArray box = QFile::encodeName(s.box(2));
    const int fd = ::open((box + "QSO_\xff\xfe.in").constData(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "a QSO line\r\n", 12), 12);
    ::close(fd);
    ASSERT_TRUE(putBytes(s.box(2) + QStringLiteral("QSO_22.in"), "another QSO line\r\n"));
    s.round();
    s.round();
    EXPECT_TRUE(QFile::exists(s.box(2) + QStringLiteral("QSO___.in.refused")));
    for (int n : {1, 3})
        EXPECT_EQ(s.files(n, QStringLiteral("out")), (std::map<QString, int>{{QStringLiteral("QSO_22.out"), 1}})) << n;
}
