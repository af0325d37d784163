// Three real lanyard processes, a master and two slaves, each on its own
// station folder beside a shared one (the master's), with this test as the
// host of all three: a talk line, a cluster spot and a QSO file go round.
#include "lanyard/network.h"
#include "sidecar/cluster/link/networkfolder.h"
#include "sidecar/core/stationwindows.h"
#include "sidecar/exports/ui/nettalk.h"
#include "tests/harness/harness.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <array>
#include <csignal>

using namespace tev;
using namespace testing_support;

namespace {

struct NetworkStation {
    TempStation folder{false};
    Station station{folder.folders(), folder.profile()};
    StationWindows ui{station};
    std::unique_ptr<ProgramRun> lanyard;

    NetworkStation(int n, const QString &masterFolder)
    {
        const Profile &p = folder.profile();
        p.write(u"NETWORK", u"STATIONNUMBER", QString::number(n));
        p.write(u"NETWORK", u"MASTER", n == 1 ? u"1" : u"0");
        p.write(u"NETWORK", u"ENABLED", u"1");
        if (n != 1)
            p.write(u"NETWORK", u"MASTER-PATH", masterFolder);
        p.write(u"SETUP", u"MAIN-HWND", QString::number(QCoreApplication::applicationPid()));   // we are the host
        for (int box = 1; box <= 12; ++box)
            QDir().mkpath(station.folders.NetworkPath + QString::number(box));
        // The host's status: a life counter that lasts the test.
        putBytes(station.folders.NetworkPath + QStringLiteral("status%1.net").arg(n), "1000\r\n40\r\n7025.0\r\nCW\r\n\r\nRUN\r\n");
        Profile::flush();
    }
    void start() { lanyard = std::make_unique<ProgramRun>(QStringLiteral("lanyard"), QStringList{QStringLiteral("--folder"), folder.path()}); }
    QString box(int n) const { return station.folders.NetworkPath + QString::number(n) + u'/'; }
};

// Nothing left to move anywhere: no outgoing file and no half-written one
// in any box, and nothing at the master still waiting for a slave to fetch
// it. A second delivery could only come from one of those; once none is
// left, two of lanyard's 400 ms loops show any that still would.
bool networkQuiet(const std::vector<const NetworkStation *> &stations)
{
    QStringList pending{QStringLiteral("*.part")};
    for (const lanyard::Kind &k : lanyard::kKinds)
        pending << QStringLiteral("*.") + QLatin1String(k.out);
    QStringList waiting;
    for (const lanyard::Kind &k : lanyard::kKinds)
        waiting << QStringLiteral("*.") + QLatin1String(k.in);
    for (const NetworkStation *s : stations) {
        const bool master = s == stations.front();
        for (int n = 1; n <= lanyard::kStations; ++n) {
            QDir box(s->box(n));
            if (!box.entryList(pending, QDir::Files | QDir::Hidden).isEmpty())
                return false;
            if (master && n != 1 && !box.entryList(waiting, QDir::Files).isEmpty())
                return false;
        }
    }
    return true;
}

void settle(const std::vector<const NetworkStation *> &stations, const std::function<void()> &meanwhile = [] {})
{
    EXPECT_TRUE(waitUntil([&] { meanwhile(); return networkQuiet(stations); }, 15000));
    waitUntil([&] { meanwhile(); return false; }, 800);
}

TEST(StationNetworkProcesses, TalkSpotsAndQsosGoRound)
{
    NetworkStation s1(1, {}), s2(2, {}), s3(3, {});
    // The slaves see the master's program folder.
    for (NetworkStation *s : {&s2, &s3})
        s->folder.profile().write(u"NETWORK", u"MASTER-PATH", s1.folder.path());
    Profile::flush();
    for (NetworkStation *s : {&s1, &s2, &s3})
        s->start();
    for (NetworkStation *s : {&s1, &s2, &s3})
        ASSERT_TRUE(waitUntil([s] { return fileBytes(s->station.folders.NetworkPath + QStringLiteral("online.net")).startsWith("111000000000"); }, 20000))
            << s->folder.path().toStdString();

    // A second lanyard for a station would move every file twice: it stops at once.
    ProgramRun second(QStringLiteral("lanyard"), {QStringLiteral("--folder"), s1.folder.path()});
    EXPECT_TRUE(second.waitForExit(10000));
    EXPECT_TRUE(second.boxes().join(u'\n').contains(u"already runs")) << second.boxes().join(u'\n').toStdString();

    // A talk line from station 3: with time and sender at 1, 2 and 3 and in each archive, once.
    std::vector<NetTalk *> talk;
    for (NetworkStation *s : {&s1, &s2, &s3}) {
        s->ui.windows.registerWindow(QStringLiteral("NetTalk"), [s] { return new NetTalk(s->ui.station); });
        s->ui.windows.open(u"NetTalk");
        talk.push_back(qobject_cast<NetTalk *>(s->ui.windows.window(u"NetTalk")));
        ASSERT_TRUE(talk.back() && talk.back()->talkEnabled());
    }
    talk[2]->input()->setText(QStringLiteral("QRV on 40?"));
    talk[2]->Send_Click();
    EXPECT_TRUE(talk[2]->input()->text().isEmpty());
    for (NetTalk *t : talk)
        ASSERT_TRUE(waitUntil([t] { return t->received()->toPlainText().contains(u" 3: QRV on 40?"); }, 15000));
    settle({&s1, &s2, &s3});   // a second delivery, if there were one, shows now
    for (std::size_t i = 0; i < talk.size(); ++i)
        EXPECT_EQ(talk[i]->received()->toPlainText().count(u"QRV on 40?"), 1) << i;
    for (NetworkStation *s : {&s1, &s2, &s3})
        EXPECT_EQ(fileBytes(s->station.folders.NetworkPath + QStringLiteral("NetTalk.txt")).count("3: QRV on 40?"), 1);

    // Station 3 opens its window again: its first line then is no repeat of the last opening's.
    talk[2]->close();
    QCoreApplication::processEvents();
    s3.ui.windows.open(u"NetTalk");
    talk[2] = qobject_cast<NetTalk *>(s3.ui.windows.window(u"NetTalk"));
    ASSERT_NE(talk[2], nullptr);
    talk[2]->input()->setText(QStringLiteral("QRV on 20?"));
    talk[2]->Send_Click();
    ASSERT_TRUE(waitUntil([&] { return talk[0]->received()->toPlainText().contains(u" 3: QRV on 20?"); }, 15000));

    // A spot heard at station 2 reaches the cluster files of 1 and 3; a QSO file from 2 arrives at 1 and 3 as .out.
    cluster::NetworkFolder spot2(s2.station.folders, s2.station.profile);
    ASSERT_TRUE(spot2.sendSpot(QStringLiteral("DX de DL1ABC:    14025.0  K1ABC        tnx QSO            1200Z")));
    ASSERT_TRUE(putBytes(s2.box(2) + QStringLiteral("QSO_17.in"), "a QSO line\r\n"));
    for (NetworkStation *s : {&s1, &s3}) {
        ASSERT_TRUE(waitUntil([s] { return QFile::exists(s->box(s->station.profile.read(u"NETWORK", u"STATIONNUMBER", u"1").toInt()) + QStringLiteral("QSO_17.out")); }, 15000));
        cluster::NetworkFolder here(s->station.folders, s->station.profile);
        QStringList spots;
        ASSERT_TRUE(waitUntil([&] {
            here.takeFiles(QStringLiteral("*.pro"), 0, [&spots](const QString &line) { spots << line; });
            return !spots.isEmpty();
        }, 15000));
        EXPECT_TRUE(spots.front().contains(u"K1ABC"));
    }
    EXPECT_FALSE(QFile::exists(s2.box(2) + QStringLiteral("QSO_17.out")));

    // The host of station 3 is gone: its lanyard ends by itself.
    s3.folder.profile().write(u"SETUP", u"MAIN-HWND", u"0");
    Profile::flush();
    EXPECT_TRUE(s3.lanyard->waitForExit(5000));
    for (NetTalk *t : talk)
        t->close();
}

} // namespace

// SIGTERM takes lanyard's close path: it ends at once, with its window's
// place kept and its status handed on, as when the host ends.
TEST(StationNetworkProcesses, SigtermTakesTheClosePath)
{
    NetworkStation s1(1, {});
    s1.start();
    ASSERT_TRUE(waitUntil([&] { return fileBytes(s1.station.folders.NetworkPath + QStringLiteral("online.net")).startsWith("1"); }, 20000));
    ::kill(pid_t(s1.lanyard->pid()), SIGTERM);
    ASSERT_TRUE(s1.lanyard->waitForExit(5000));
    EXPECT_EQ(s1.lanyard->exitCode(), 0);
    EXPECT_FALSE(Profile::readPath(s1.folder.file(QStringLiteral("TEVLOG.INI")), u"LASTSETUP", u"NETWORK.TOP", u"").isEmpty());
}

// Files flowing from stations 2 and 3 while lanyards are stopped by SIGTERM
// at random moments (the master too) and started again; each station's
// host takes what arrives. Every file reaches every other station exactly once.
TEST(StationNetworkProcesses, SigtermsAtRandomMomentsLoseAndDoubleNoFile)
{
    NetworkStation s1(1, {}), s2(2, {}), s3(3, {});
    for (NetworkStation *s : {&s2, &s3})
        s->folder.profile().write(u"NETWORK", u"MASTER-PATH", s1.folder.path());
    Profile::flush();
    std::array<NetworkStation *, 3> st{&s1, &s2, &s3};
    for (NetworkStation *s : st)
        s->start();
    for (NetworkStation *s : st)
        ASSERT_TRUE(waitUntil([s] { return fileBytes(s->station.folders.NetworkPath + QStringLiteral("online.net")).startsWith("111"); }, 20000));

    std::array<QMap<QString, int>, 3> arrived;   // per station: file name, times taken
    auto take = [&] {
        for (int n = 1; n <= 3; ++n) {
            QDir box(st[std::size_t(n - 1)]->box(n));
            for (const QString &f : box.entryList({QStringLiteral("*.out")}, QDir::Files))
                if (QFile::remove(box.filePath(f)))
                    ++arrived[std::size_t(n - 1)][f];
        }
    };
    constexpr int kFiles = 120;
    int sent = 0;
    QTimer sending;
    QObject::connect(&sending, &QTimer::timeout, [&] {
        if (sent >= kFiles)
            return;
        for (int n : {2, 3})
            putBytes(st[std::size_t(n - 1)]->box(n) + QStringLiteral("Q%1_%2.in").arg(n).arg(sent), "a QSO line\r\n");
        ++sent;
    });
    sending.start(100);
    const int victims[] = {2, 1, 3, 2, 3, 1, 2, 3};
    for (int n : victims) {
        waitUntil([&] { take(); return false; }, 300 + QRandomGenerator::global()->bounded(700));
        ProgramRun &run = *st[std::size_t(n - 1)]->lanyard;
        ::kill(pid_t(run.pid()), SIGTERM);
        ASSERT_TRUE(run.waitForExit(10000)) << "station " << n;
        st[std::size_t(n - 1)]->start();
    }
    ASSERT_TRUE(waitUntil([&] { take(); return sent >= kFiles; }, 30000));
    auto whole = [&] {
        for (int n = 1; n <= 3; ++n)
            if (arrived[std::size_t(n - 1)].size() < (n == 1 ? 2 : 1) * kFiles)
                return false;
        return true;
    };
    const bool all = waitUntil([&] { take(); return whole(); }, 60000);
    settle({&s1, &s2, &s3}, take);   // a second delivery would show now
    for (int n = 1; n <= 3; ++n) {
        QStringList missing, twice;
        for (int from : {2, 3}) {
            if (from == n)
                continue;
            for (int i = 0; i < kFiles; ++i) {
                const QString name = QStringLiteral("Q%1_%2.out").arg(from).arg(i);
                const int times = arrived[std::size_t(n - 1)].value(name);
                if (times == 0)
                    missing << name;
                else if (times > 1)
                    twice << name;
            }
        }
        EXPECT_TRUE(missing.isEmpty()) << "station " << n << " lacks " << missing.join(u' ').toStdString() << (all ? "" : " (in time)");
        EXPECT_TRUE(twice.isEmpty()) << "station " << n << " twice: " << twice.join(u' ').toStdString();
    }
}
