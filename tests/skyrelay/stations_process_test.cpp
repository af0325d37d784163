// Real skyrelay processes, a master and two slaves, each beside a host
// stand-in (skyhost) in its own station folder, the slaves reaching the
// master through netsim, a network that cuts every message into pieces,
// joins others, delays, loses, freezes and resets. Whatever happens, every
// QSO reaches every other host exactly once, a slave's in the order logged.
#include "skyrelay/secure.h"
#include "tests/harness/harness.h"
#include "tools/skyhost/hostside.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

using namespace tev;
using namespace testing_support;

namespace {

struct Station {
    int n;
    TempStation folder{false};
    std::unique_ptr<ProgramRun> host, relay;
    explicit Station(int number) : n(number)
    {
        folder.write(QStringLiteral("NETWORK"), QStringLiteral("INETSTATIONNUMBER"), QString::number(n));
        folder.write(QStringLiteral("NETWORK"), QStringLiteral("IP-MASTER"), QStringLiteral("127.0.0.1"));
        folder.write(QStringLiteral("GENERAL"), QStringLiteral("CALL"), QStringLiteral("DL%1TEV").arg(n));
        Profile::flush();
        host = std::make_unique<ProgramRun>(QStringLiteral("skyhost"),
                                            QStringList{QStringLiteral("--folder"), folder.path(), QStringLiteral("--station"), QString::number(n)});
        EXPECT_TRUE(host->waitForOutput(QStringLiteral("ready"), 10000));
    }
    void startRelay(const QStringList &args)
    {
        relay = std::make_unique<ProgramRun>(QStringLiteral("skyrelay"), QStringList{QStringLiteral("--folder"), folder.path()} + args);
    }
    void log(const QString &call) { host->send(("qso " + call + "\n").toLatin1()); }
    // The calls this host received, in order.
    QStringList received()
    {
        QStringList calls;
        static const QRegularExpression line(QStringLiteral("^received \\d{5} (\\S+)"), QRegularExpression::MultilineOption);
        auto it = line.globalMatch(host->output());
        while (it.hasNext())
            calls << it.next().captured(1);
        return calls;
    }
};

class SkyProcesses : public ::testing::Test {
protected:
    void SetUp() override
    {
        keyFile = keyDir.filePath(QStringLiteral("skyrelay.key"));
        ASSERT_TRUE(skyrelay::writeNetworkKey(keyFile, skyrelay::newNetworkKey()));
        base = skyhost::freePortBase(3);
        do
            simBase = skyhost::freePortBase(3);
        while (simBase == base);
        sim = std::make_unique<ProgramRun>(QStringLiteral("netsim"),
                                           QStringList{QStringLiteral("--listen"), QString::number(simBase), QStringLiteral("--to-base"),
                                                       QString::number(base), QStringLiteral("--stations"), QStringLiteral("2-3"),
                                                       QStringLiteral("--chunk"), QStringLiteral("7"), QStringLiteral("--join"),
                                                       QStringLiteral("20")});
        ASSERT_TRUE(sim->waitForOutput(QStringLiteral("netsim ready"), 5000));
        for (int n = 1; n <= 3; ++n)
            st.push_back(std::make_unique<Station>(n));
        startRelay(1);
        startRelay(2);
        startRelay(3);
    }
    void startRelay(int n)
    {
        if (n == 1)
            st[0]->startRelay({QStringLiteral("--key"), keyFile, QStringLiteral("--listen-base"), QString::number(base)});
        else
            st[std::size_t(n - 1)]->startRelay({QStringLiteral("--key"), keyFile, QStringLiteral("--connect-base"), QString::number(simBase)});
    }
    Station &s(int n) { return *st[std::size_t(n - 1)]; }
    // Every host has exactly what the others logged: the expected calls per
    // station; inOrder: each station's own in the order it logged them (not
    // when a synchronisation's backlog meets live QSOs, or a host's read
    // meets the relay filling the first free slot).
    void expectEveryoneHas(const std::array<QStringList, 3> &logged, int ms, bool inOrder = true)
    {
        auto expected = [&](int n) {
            QStringList all;
            for (int o = 1; o <= 3; ++o)
                if (o != n)
                    all += logged[std::size_t(o - 1)];
            return all;
        };
        const bool arrived = waitUntil([&] {
            for (int n = 1; n <= 3; ++n)
                if (s(n).received().size() < expected(n).size())
                    return false;
            return true;
        }, ms);
        // A late second copy can only come from a QSO still waiting for its
        // acknowledgement: once every slave's queue is empty, what was sent
        // twice has arrived within a moment.
        waitUntil([&] {
            for (int n = 2; n <= 3; ++n)
                if (!fileBytes(s(n).folder.folders().TempPath + QStringLiteral("__NETTEMP__.log")).trimmed().isEmpty())
                    return false;
            return true;
        }, ms);
        QTest::qWait(300);
        for (int n = 1; n <= 3; ++n) {
            QStringList got = s(n).received();
            QStringList want = expected(n);
            // Each station's own QSOs arrive in the order it logged them.
            for (int o = 1; o <= 3 && inOrder; ++o) {
                if (o == n)
                    continue;
                QStringList fromO;
                for (const QString &c : got)
                    if (logged[std::size_t(o - 1)].contains(c))
                        fromO << c;
                EXPECT_EQ(fromO.join(u' ').toStdString(), logged[std::size_t(o - 1)].join(u' ').toStdString())
                    << "station " << n << " from " << o;
            }
            got.sort();
            want.sort();
            EXPECT_EQ(got.join(u' ').toStdString(), want.join(u' ').toStdString()) << "station " << n << (arrived ? "" : " (not all arrived in time)");
        }
    }
    QTemporaryDir keyDir;
    QString keyFile;
    int base = 0, simBase = 0;
    std::unique_ptr<ProgramRun> sim;
    std::vector<std::unique_ptr<Station>> st;
};

TEST_F(SkyProcesses, AKilledSlaveAKilledMasterAFrozenAndALossyLinkLoseNothingAndDoubleNothing)
{
    std::array<QStringList, 3> logged;
    auto log = [&](int n, const QString &call) {
        s(n).log(call);
        logged[std::size_t(n - 1)] << call;
    };
    // Round one: everyone logs, every message in pieces of 7 bytes, several joined.
    for (int i = 0; i < 3; ++i)
        for (int n = 1; n <= 3; ++n)
            log(n, QStringLiteral("R%1S%2").arg(i).arg(n));
    expectEveryoneHas(logged, 30000);

    // Slave 2 away: 20 QSOs wait; it comes back, is killed in the middle of
    // its upload, and comes back again.
    s(2).relay.reset();
    for (int i = 0; i < 20; ++i)
        log(2, QStringLiteral("B%1").arg(i));
    startRelay(2);
    ASSERT_TRUE(waitUntil([&] { return s(1).received().size() >= 3 * 2 + 5; }, 30000));
    s(2).relay.reset();   // SIGKILL
    startRelay(2);
    expectEveryoneHas(logged, 60000);

    // The master killed while the slaves log; restarted.
    s(1).relay.reset();
    log(2, QStringLiteral("K1"));
    log(3, QStringLiteral("K2"));
    log(1, QStringLiteral("K3"));
    QTest::qWait(1000);
    startRelay(1);
    expectEveryoneHas(logged, 60000);

    // A frozen link: nothing moves, nothing closes, until the stations give
    // it up after their silence; then it thaws and they reconnect.
    auto connections = [&](int n) { return sim->output().count(QStringLiteral("connection %1\n").arg(n)); };
    const qsizetype before2 = connections(2), before3 = connections(3);
    sim->send("freeze\n");
    log(3, QStringLiteral("F1"));
    log(1, QStringLiteral("F2"));
    // Until both slaves have given the silent link up and are trying again.
    ASSERT_TRUE(waitUntil([&] { return connections(2) > before2 && connections(3) > before3; }, 40000))
        << sim->output().toStdString();
    sim->send("thaw\n");
    expectEveryoneHas(logged, 60000);

    // 5% of the pieces held back like lost segments, and a reset on top.
    sim->send("chunk 0\nloss 0.05\n");
    for (int i = 0; i < 10; ++i)
        for (int n = 1; n <= 3; ++n)
            log(n, QStringLiteral("L%1S%2").arg(i).arg(n));
    QTest::qWait(300);
    sim->send("reset\n");
    expectEveryoneHas(logged, 60000);

    // A host that ends takes its skyrelay with it within a supervision tick.
    s(3).host->send("quit\n");
    EXPECT_TRUE(s(3).relay->waitForExit(6000));
    EXPECT_EQ(s(3).relay->exitCode(), 0);

    // A master stopped by SIGTERM ends through its close path (which tells
    // the slaves it shut down, and keeps its window's place).
    ::kill(pid_t(s(1).relay->pid()), SIGTERM);
    EXPECT_TRUE(s(1).relay->waitForExit(6000));
    EXPECT_EQ(s(1).relay->exitCode(), 0);
    EXPECT_FALSE(s(1).folder.read(QStringLiteral("LASTSETUP"), QStringLiteral("NETWORK.TOP")).isEmpty());
}

// A synchronisation through a network worse than any TCP: pieces cut in the
// middle of a message, passed twice, or out of order. Each fault strikes
// once station 2, catching up on a backlog, has live QSOs of the others
// among it (what a cut then leaves is a gap before them); the stations
// keep logging. Once it passes, every host has every other station's QSOs
// exactly once (the backlog and the live QSOs mixed).
TEST_F(SkyProcesses, CutsDuplicatesAndReorderedPiecesDuringASynchronisationLoseAndDoubleNothing)
{
    std::array<QStringList, 3> logged;
    auto log = [&](int n, const QString &call) {
        s(n).log(call);
        logged[std::size_t(n - 1)] << call;
    };
    sim->send("chunk 600\njoin 0\n");
    constexpr int kBacklog = 1000;
    for (const char *fault : {"cut 1", "dup 0.1", "swap 0.2"}) {
        SCOPED_TRACE(fault);
        const QChar round = QLatin1Char(fault[0]);
        const qsizetype connections = sim->output().count(u"connection ");
        // Station 2 away while the master logs a backlog.
        s(2).relay.reset();
        for (int i = 0; i < kBacklog; ++i)
            log(1, QStringLiteral("M%1%2").arg(round).arg(i));
        const QString last = QStringLiteral("M%1%2").arg(round).arg(kBacklog - 1);
        ASSERT_TRUE(waitUntil([&] { return s(3).received().contains(last); }, 60000));   // all in the master's log
        startRelay(2);
        ASSERT_TRUE(waitUntil([&] { return s(2).received().filter(QStringLiteral("M%1").arg(round)).size() >= 50; }, 30000));
        // Live QSOs from station 3 until station 2 has one of them amid the backlog.
        int tick = 0, live = 0;
        ASSERT_TRUE(waitUntil([&] {
            if (tick++ % 10 == 0)   // one every 100 ms
                log(3, QStringLiteral("L%1%2").arg(round).arg(live++));
            const QStringList got = s(2).received();
            return got.filter(QStringLiteral("L%1").arg(round)).size() > 0;
        }, 30000));
        ASSERT_LT(s(2).received().filter(QStringLiteral("M%1").arg(round)).size(), kBacklog) << "the backlog was whole before the fault";
        sim->send(QByteArray(fault) + "\n");
        QTest::qWait(1000);
        sim->send(QByteArray(fault).split(' ')[0] + " 0\n");
        for (int i = 0; i < 5; ++i)
            log(i % 2 ? 1 : 3, QStringLiteral("A%1%2").arg(round).arg(i));
        expectEveryoneHas(logged, 90000, false);
        // Station 2's start is one connection; the fault made more.
        EXPECT_GE(sim->output().count(u"connection ") - connections, 2) << "the fault broke no link";
    }
}

// Stations stopped by SIGTERM at random moments (the master too) while
// every host logs: each goes through its close path and is started again;
// at the end every host has every other station's QSOs exactly once.
TEST_F(SkyProcesses, SigtermsAtRandomMomentsLoseAndDoubleNothing)
{
    std::array<QStringList, 3> logged;
    QTimer logging;
    int made = 0;
    QObject::connect(&logging, &QTimer::timeout, [&] {
        const int n = 1 + made % 3;
        const QString call = QStringLiteral("G%1S%2").arg(made++).arg(n);
        s(n).log(call);
        logged[std::size_t(n - 1)] << call;
    });
    sim->send("chunk 0\njoin 0\n");
    logging.start(40);
    const int victims[] = {2, 3, 2, 1, 3, 2, 3, 1, 2, 3};
    for (int n : victims) {
        QTest::qWait(200 + QRandomGenerator::global()->bounded(800));
        ::kill(pid_t(s(n).relay->pid()), SIGTERM);
        ASSERT_TRUE(s(n).relay->waitForExit(6000)) << "station " << n;
        EXPECT_EQ(s(n).relay->exitCode(), 0) << "station " << n;
        QTest::qWait(QRandomGenerator::global()->bounded(500));
        startRelay(n);
    }
    QTest::qWait(1000);
    logging.stop();
    expectEveryoneHas(logged, 120000, false);
}

} // namespace
