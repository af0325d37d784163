// skyrelay in one process: a master and two slaves on loopback, each with
// its own station folder and a host stand-in (this test), the network key
// shared. QSOs go round exactly once, whole at any length; a slave's
// backlog arrives in order; a full hand-over waits; strangers, spoofers and
// forged messages are turned away without disturbing the network.
#include "common/logfile.h"
#include "skyrelay/relay.h"
#include "skyrelay/secure.h"
#include "skyrelay/ui/inettalk.h"
#include "skyrelay/ui/messagewindow.h"
#include "skyrelay/ui/netwindow.h"
#include "tests/harness/harness.h"
#include "tools/skyhost/hostside.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTcpSocket>

#include <gtest/gtest.h>

using namespace tev;
using namespace tev::skyrelay;
using namespace testing_support;

namespace {

struct SkyStation {
    TempStation folder{false};
    skyhost::HostSide host;
    std::unique_ptr<Skyrelay> relay;
    QStringList messages, talk, statuses;

    SkyStation(int n, int base, const QByteArray &key)
        : host(folder.profile(), folder.folders(), n)
    {
        const Profile &p = folder.profile();
        p.write(u"NETWORK", u"INETSTATIONNUMBER", QString::number(n));
        p.write(u"NETWORK", u"IP-MASTER", u"127.0.0.1");
        p.write(u"SETUP", u"MAIN-HWND", QString::number(QCoreApplication::applicationPid()));
        p.write(u"GENERAL", u"CALL", QStringLiteral("DL%1TEV").arg(n));
        host.openLog();
        Profile::flush();
        RelaySettings s;
        s.station = n;
        s.masterAddress = QStringLiteral("127.0.0.1");
        s.listenBase = s.connectBase = base;
        s.networkKey = key;
        relay = std::make_unique<Skyrelay>(folder.folders(), folder.profile(), s);
        QObject::connect(relay.get(), &Skyrelay::messageShown, [this](const QString &t, const QString &) { messages << t; });
        QObject::connect(relay.get(), &Skyrelay::talkLine, [this](const QString &t) { talk << t; });
        QObject::connect(relay.get(), &Skyrelay::statusChanged, [this](const QString &t) { statuses << t; });
    }
    bool online() const { return relay->stationOnline(relay->settings().station); }
    QStringList receivedCalls() const
    {
        QStringList calls;
        for (const QString &line : host.received())
            calls << line.mid(6, 18).trimmed();
        return calls;
    }
};

class SkyNetwork : public ::testing::Test {
protected:
    void SetUp() override
    {
        key = newNetworkKey();
        base = skyhost::freePortBase(4);
    }
    SkyStation &add(int n, const QByteArray &withKey = {})
    {
        stations.push_back(std::make_unique<SkyStation>(n, base, withKey.isEmpty() ? key : withKey));
        return *stations.back();
    }
    // Every host takes what arrived; all stations run.
    void pumpHosts()
    {
        for (auto &s : stations)
            s->host.pump();
        Profile::flush();
    }
    // The station's skyrelay started again, as after a process that ended.
    void restart(SkyStation &s, int n)
    {
        RelaySettings again;
        again.station = n;
        again.masterAddress = QStringLiteral("127.0.0.1");
        again.listenBase = again.connectBase = base;
        again.networkKey = key;
        s.relay = std::make_unique<Skyrelay>(s.folder.folders(), s.folder.profile(), again);
        s.relay->start();
    }
    // Every station's timers run by hand as often as several seconds of
    // running would run them (past every resend's count), with the loopback
    // links and the hosts served between: a resend, or a late second copy,
    // has arrived after it.
    void timersRun()
    {
        constexpr int kRounds = 5;   // more than the resend counts (3 and 4), fewer than a drop's 8
        for (int round = 0; round < kRounds; ++round) {
            for (auto &s : stations) {
                if (!s->relay)
                    continue;
                Skyrelay &r = *s->relay;
                r.Gesicherte_eigene_QSOs_verteilen();
                if (r.settings().isMaster())
                    r.Master_Senden();
                else
                    r.SlaveSenden();
                r.Abbruch();
            }
            QTest::qWait(50);
            pumpHosts();
        }
    }
    bool runUntil(const std::function<bool()> &done, int ms = 15000)
    {
        return waitUntil([&] {
            pumpHosts();
            return done();
        }, ms);
    }
    QByteArray key;
    int base = 0;
    std::vector<std::unique_ptr<SkyStation>> stations;
};

TEST_F(SkyNetwork, EveryQsoReachesEveryOtherStationOnceWholeAtAnyLength)
{
    SkyStation &m = add(1), &s2 = add(2), &s3 = add(3);
    m.relay->start();
    s2.relay->start();
    s3.relay->start();
    ASSERT_TRUE(runUntil([&] { return s2.online() && s3.online() && m.relay->stationOnline(2) && m.relay->stationOnline(3); }));
    EXPECT_TRUE(s2.messages.contains(u"Automatic connection to Master successful"));
    EXPECT_TRUE(m.talk.contains(u"Slave 2 connected"));

    // A log line runs to column 291: every QSO travels in two parts. One
    // carries a "|" of its own.
    m.host.logQso(QStringLiteral("K1ABC"));
    s2.host.logQso(QStringLiteral("W2XYZ"), QStringLiteral("tnx|73"));
    s3.host.logQso(QStringLiteral("JA1QRP"));
    s2.host.logQso(QStringLiteral("VK2DEF"));
    ASSERT_TRUE(runUntil([&] { return m.host.received().size() == 3 && s2.host.received().size() == 2 && s3.host.received().size() == 3; }))
        << m.host.received().size() << s2.host.received().size() << s3.host.received().size() << "\n"
        << m.statuses.join(u'/').toStdString() << "\n" << s2.statuses.join(u'/').toStdString() << "\n" << s2.folder.read("NETWORK", "QSOOUT1").toStdString() << " q=" << s2.relay->queued();
    EXPECT_EQ(m.receivedCalls(), (QStringList{"W2XYZ", "JA1QRP", "VK2DEF"}));
    EXPECT_EQ(s2.receivedCalls(), (QStringList{"K1ABC", "JA1QRP"}));
    EXPECT_EQ(s3.receivedCalls(), (QStringList{"K1ABC", "W2XYZ", "VK2DEF"}));
    // Whole, to the last column.
    const QString sent = s2.host.logQsos()[0];
    EXPECT_EQ(m.host.received()[0], sent);
    EXPECT_EQ(s3.host.received()[1], sent);
    EXPECT_TRUE(sent.contains(u"tnx|73"));
    EXPECT_EQ(sent.size(), 291);
    // And not a second time, whatever the timers do.
    timersRun();
    EXPECT_EQ(m.host.received().size(), 3);
    EXPECT_EQ(s2.host.received().size(), 2);
    EXPECT_EQ(s3.host.received().size(), 3);
    EXPECT_EQ(s2.relay->queued(), 0);

    // The online list: everyone sees everyone after the alive messages.
    ASSERT_TRUE(runUntil([&] { return !s3.relay->stationStatus(2).isEmpty() && !s3.relay->stationStatus(1).isEmpty(); }, 10000));
    EXPECT_EQ(s3.relay->stationStatus(2), statusLine(2, QStringLiteral("14.020"), QStringLiteral("S+P"), QStringLiteral("DL2TEV")));

    // Talk: a slave's line reaches the master and the other slave.
    s3.relay->sendTalk(QStringLiteral("QRV on 40?"));
    ASSERT_TRUE(runUntil([&] { return s2.talk.contains(u"3: QRV on 40?") && m.talk.contains(u"3: QRV on 40?"); }));
    EXPECT_TRUE(fileBytes(s2.folder.folders().NetworkPath + QStringLiteral("InetTalk.txt")).contains("3: QRV on 40?"));

    // A slave that ends says so; the others lose its line.
    s3.relay->shutDown();
    ASSERT_TRUE(runUntil([&] { return !m.relay->stationOnline(3) && s2.relay->stationStatus(3).isEmpty(); }));
    EXPECT_TRUE(s2.talk.contains(u"1: Slave 3 shut down"));
}

TEST_F(SkyNetwork, ABacklogArrivesInOrderAndAReconnectingSlaveFetchesWhatItMissed)
{
    SkyStation &m = add(1), &s2 = add(2);
    m.relay->start();
    // The slave logs 20 QSOs with no master to take them, and the master 5.
    QStringList own;
    for (int i = 0; i < 20; ++i)
        own << QStringLiteral("S2CALL%1").arg(i);
    for (const QString &call : own)
        s2.host.logQso(call);
    // (The host waits for free slots; skyrelay is not running yet for station 2.)
    s2.relay->start();
    for (int i = 0; i < 5; ++i)
        m.host.logQso(QStringLiteral("M1CALL%1").arg(i));
    ASSERT_TRUE(runUntil([&] { return m.host.received().size() == 20 && s2.host.received().size() == 5; }, 60000))
        << m.host.received().size() << " " << s2.host.received().size();
    EXPECT_EQ(m.receivedCalls(), own);
    // A long absence: the master logs 30 more while the slave is away.
    s2.relay.reset();
    ASSERT_TRUE(runUntil([&] { return !m.relay->stationOnline(2); }, 30000));
    for (int i = 5; i < 35; ++i)
        m.host.logQso(QStringLiteral("M1CALL%1").arg(i));
    ASSERT_TRUE(runUntil([&] { return m.host.waitingToHandOver() == 0; }));
    restart(s2, 2);
    // Exactly the 30 it missed, in order, no second copy of the first five.
    ASSERT_TRUE(runUntil([&] { return s2.host.received().size() >= 35; }, 60000)) << s2.host.received().size();
    timersRun();
    QStringList expected;
    for (int i = 0; i < 35; ++i)
        expected << QStringLiteral("M1CALL%1").arg(i);
    EXPECT_EQ(s2.receivedCalls(), expected);
    EXPECT_FALSE(m.relay->syncBusy());
}

// A slave cut off in the middle of its log synchronisation, after a live
// QSO from another station arrived among the backlog: the next
// synchronisation still brings the whole backlog (the live QSO is no proof
// that what came before it arrived), every QSO exactly once.
TEST_F(SkyNetwork, ACutInTheMiddleOfASynchronisationLeavesNoGap)
{
    SkyStation &m = add(1), &s2 = add(2), &s3 = add(3);
    m.relay->start();
    s3.relay->start();
    ASSERT_TRUE(runUntil([&] { return m.relay->stationOnline(3); }));
    constexpr int kBacklog = 600;
    for (int i = 0; i < kBacklog; ++i)
        m.host.logQso(QStringLiteral("B%1").arg(i));
    ASSERT_TRUE(runUntil([&] { return m.host.waitingToHandOver() == 0; }, 60000));
    s2.relay->start();
    // Station 2's host takes its QSOs slowly; the others at once.
    QElapsedTimer slow;
    slow.start();
    auto pumpSlowly = [&](const std::function<bool()> &done) {
        return waitUntil([&] {
            m.host.pump();
            s3.host.pump();
            if (slow.elapsed() >= 20) {
                s2.host.pump();
                slow.restart();
            }
            Profile::flush();
            return done();
        }, 60000);
    };
    ASSERT_TRUE(pumpSlowly([&] { return s2.host.received().size() >= 40; }));
    s3.host.logQso(QStringLiteral("LIVE1"));
    ASSERT_TRUE(pumpSlowly([&] { return s2.receivedCalls().contains(u"LIVE1"); }));
    ASSERT_LT(s2.host.received().size(), kBacklog) << "the backlog was whole before the cut";
    s2.relay.reset();   // cut off, as a process that is killed
    restart(s2, 2);
    ASSERT_TRUE(runUntil([&] { return s2.host.received().size() >= kBacklog + 1; }, 120000)) << s2.host.received().size();
    timersRun();
    QStringList got = s2.receivedCalls(), want;
    for (int i = 0; i < kBacklog; ++i)
        want << QStringLiteral("B%1").arg(i);
    want << QStringLiteral("LIVE1");
    got.sort();
    want.sort();
    EXPECT_EQ(got, want);
}

// What such a cut can leave: a slave's log with the first hundred QSOs of
// the backlog and, after them, a live QSO from another station that is the
// newest in the master's log too. Its newest QSO proves nothing: the next
// start still brings the other 500.
TEST_F(SkyNetwork, ALogThatEndsWithALiveQsoAfterPartOfTheBacklog)
{
    SkyStation &m = add(1), &s2 = add(2), &s3 = add(3);
    m.relay->start();
    s3.relay->start();
    ASSERT_TRUE(runUntil([&] { return m.relay->stationOnline(3); }));
    for (int i = 0; i < 600; ++i)
        m.host.logQso(QStringLiteral("B%1").arg(i));
    ASSERT_TRUE(runUntil([&] { return m.host.waitingToHandOver() == 0; }, 60000));
    s3.host.logQso(QStringLiteral("LIVE1"));
    ASSERT_TRUE(runUntil([&] { return m.receivedCalls().contains(u"LIVE1"); }));
    const QList<QString> master = m.host.logQsos();
    ASSERT_EQ(master.size(), 601);
    QByteArray log;
    for (int i = 0; i < kLogHeaderLines; ++i)
        log += "TevLog log header line\r\n";
    for (int i = 0; i < 100; ++i)
        log += master[i].toLatin1() + "\r\n";
    log += master[600].toLatin1() + "\r\n";   // LIVE1
    ASSERT_TRUE(putBytes(s2.host.logPath(), log));
    s2.relay->start();
    ASSERT_TRUE(runUntil([&] { return s2.host.received().size() >= 500; }, 60000)) << s2.host.received().size();
    timersRun();
    QStringList want;
    for (int i = 100; i < 600; ++i)
        want << QStringLiteral("B%1").arg(i);
    EXPECT_EQ(s2.receivedCalls(), want);
}

// A QSO from slave 2 that reached the master while slave 3 was away, and
// that the master's host has not yet taken into its log when slave 3
// synchronises: it was forwarded to no one there, and the log read for the
// synchronisation does not hold it yet. It still reaches slave 3, once,
// the same when the master's hand-over slots are full and it waits in the
// master itself.
TEST_F(SkyNetwork, AQsoOnItsWayIntoTheMastersLogReachesASlaveSynchronisingMeanwhile)
{
    SkyStation &m = add(1), &s2 = add(2), &s3 = add(3);
    m.relay->start();
    s2.relay->start();
    ASSERT_TRUE(runUntil([&] { return m.relay->stationOnline(2); }));
    // Everyone but the master's host runs.
    auto othersRun = [&](const std::function<bool()> &done) {
        return waitUntil([&] {
            s2.host.pump();
            s3.host.pump();
            Profile::flush();
            return done();
        }, 15000);
    };
    // Eleven: ten fill the master's slots, the last waits inside the master.
    for (int i = 0; i < 11; ++i)
        s2.host.logQso(QStringLiteral("WAY%1").arg(i));
    ASSERT_TRUE(othersRun([&] { return m.relay->waitingForHost() == 1; }));
    EXPECT_TRUE(m.receivedCalls().isEmpty());
    s3.relay->start();
    ASSERT_TRUE(othersRun([&] { return s3.messages.join(u' ').contains(u"synchronize finished"); }));
    ASSERT_TRUE(runUntil([&] { return m.host.received().size() == 11 && s2.relay->queued() == 0; }));
    timersRun();
    QStringList want;
    for (int i = 0; i < 11; ++i)
        want << QStringLiteral("WAY%1").arg(i);
    QStringList got = s3.receivedCalls();
    got.sort();
    want.sort();
    EXPECT_EQ(got.join(u' ').toStdString(), want.join(u' ').toStdString());
}

TEST_F(SkyNetwork, AFullHandOverWaitsAndIsAcknowledgedOnlyOnceStored)
{
    SkyStation &m = add(1), &s2 = add(2);
    m.relay->start();
    s2.relay->start();
    ASSERT_TRUE(runUntil([&] { return s2.online(); }));
    // The master's host takes nothing for a while: 14 QSOs find 10 slots.
    for (int i = 0; i < 14; ++i)
        s2.host.logQso(QStringLiteral("S2CALL%1").arg(i));
    ASSERT_TRUE(waitUntil([&] {
        s2.host.pump();
        Profile::flush();
        return m.relay->waitingForHost() > 0;
    }, 20000));
    // The slave still holds what the master could not store.
    EXPECT_GT(s2.relay->queued(), 0);
    for (int k = 1; k <= 10; ++k)
        EXPECT_FALSE(m.folder.read(QStringLiteral("NETWORK"), QStringLiteral("QSOIN%1").arg(k)).isEmpty()) << k;
    // The host wakes up: all 14, once, in order.
    ASSERT_TRUE(runUntil([&] { return m.host.received().size() == 14 && s2.relay->queued() == 0; }, 60000))
        << m.host.received().size();
    QStringList expected;
    for (int i = 0; i < 14; ++i)
        expected << QStringLiteral("S2CALL%1").arg(i);
    EXPECT_EQ(m.receivedCalls(), expected);
}

TEST_F(SkyNetwork, StrangersSpoofersAndForgedMessagesAreTurnedAway)
{
    SkyStation &m = add(1), &s2 = add(2);
    m.relay->start();
    s2.relay->start();
    ASSERT_TRUE(runUntil([&] { return s2.online() && m.relay->stationOnline(2); }));

    // A connection without the key on station 2's port: refused, station 2 stays.
    {
        QTcpSocket stranger;
        stranger.connectToHost(QStringLiteral("127.0.0.1"), quint16(base + 2));
        ASSERT_TRUE(stranger.waitForConnected(3000));
        stranger.write(frame("SKYRELAY1" + newNonce() + QByteArray(32, 'x')));
        EXPECT_TRUE(waitUntil([&] { return stranger.state() == QAbstractSocket::UnconnectedState; }, 5000));
    }
    // A slave on the wrong key: refused too.
    SkyStation &wrong = add(3, newNetworkKey());
    wrong.relay->start();
    ASSERT_TRUE(runUntil([&] { return wrong.statuses.join(u'\n').contains(u"Master link lost"); }))
        << wrong.statuses.join(u'/').toStdString();
    EXPECT_FALSE(wrong.online());
    EXPECT_FALSE(m.relay->stationOnline(3));
    EXPECT_TRUE(m.relay->stationOnline(2));

    // A station with the key that claims to be station 3 on station 2's
    // port: the proofs do not meet.
    {
        QTcpSocket s;
        s.connectToHost(QStringLiteral("127.0.0.1"), quint16(base + 2));
        ASSERT_TRUE(s.waitForConnected(3000));
        FrameReader r;
        waitUntil([&] { r.append(s.readAll()); return false; }, 300);
        const auto hello = r.next();
        ASSERT_TRUE(hello);
        const QByteArray mn = hello->mid(9), sn = newNonce();
        s.write(frame("SKYRELAY1" + sn + proof(Session::Slave, key, 14373, 3, mn, sn)));
        EXPECT_TRUE(waitUntil([&] { return s.state() == QAbstractSocket::UnconnectedState; }, 5000));
    }
    EXPECT_TRUE(m.relay->stationOnline(2));

    // Station 3 with the key on its own port (the real station 3 has the
    // wrong key), then a message as station 2: refused and closed; a QSO sent
    // under it goes nowhere.
    auto sealedFrom3 = [&](const QByteArray &text, bool tamper) {
        QTcpSocket s;
        s.connectToHost(QStringLiteral("127.0.0.1"), quint16(base + 3));
        if (!s.waitForConnected(3000))
            return false;
        FrameReader r;
        std::optional<QByteArray> hello;
        waitUntil([&] { r.append(s.readAll()); return (hello = r.next()).has_value(); }, 3000);
        if (!hello)
            return false;
        const QByteArray mn = hello->mid(9), sn = newNonce();
        s.write(frame("SKYRELAY1" + sn + proof(Session::Slave, key, 14373, 3, mn, sn)));
        Session session(Session::Slave, key, 14373, 3, mn, sn);
        std::optional<QByteArray> proofFrame;
        waitUntil([&] { r.append(s.readAll()); return (proofFrame = r.next()).has_value(); }, 3000);
        QByteArray sealed = session.seal(text);
        if (tamper)
            sealed[10] = char(sealed[10] ^ 1);
        s.write(frame(sealed));
        return waitUntil([&] { r.append(s.readAll()); return s.state() == QAbstractSocket::UnconnectedState; }, 5000);
    };
    const Sender who{QStringLiteral("CW"), QStringLiteral("14.020"), QStringLiteral("RUN"), QStringLiteral("X")};
    EXPECT_TRUE(sealedFrom3(compose('Q', 2, skyhost::qsoLine(2999, QStringLiteral("SPOOF1"), 2), kUpdateQso, who), false));
    EXPECT_TRUE(sealedFrom3(compose('Q', 3, skyhost::qsoLine(3999, QStringLiteral("FORGED1"), 3), kUpdateQso, who), true));
    QTest::qWait(500);
    pumpHosts();
    EXPECT_TRUE(m.host.received().isEmpty());
    EXPECT_TRUE(s2.host.received().isEmpty());
    EXPECT_TRUE(m.relay->stationOnline(2));
    // The real station 2 still works.
    s2.host.logQso(QStringLiteral("OK2ABC"));
    ASSERT_TRUE(runUntil([&] { return m.host.received().size() == 1; }));
    EXPECT_EQ(m.receivedCalls(), QStringList{"OK2ABC"});
}

} // namespace

namespace {

TEST_F(SkyNetwork, TheNetWindowShowsTheStationsTalksAndPlacesItself)
{
    SkyStation &m = add(1), &s2 = add(2);
    m.folder.write(QStringLiteral("SETUP"), QStringLiteral("W_NETTALK_ON"), QStringLiteral("1"));
    Profile::flush();
    NetWindow master(*m.relay, m.folder.profile()), slave(*s2.relay, s2.folder.profile());
    master.show();
    slave.show();
    EXPECT_EQ(master.windowTitle(), u"Inet TevLog");
    EXPECT_TRUE(master.talk()->isVisible());    // W_NETTALK_ON
    EXPECT_FALSE(slave.talk()->isVisible());
    m.relay->start();
    s2.relay->start();
    ASSERT_TRUE(runUntil([&] { return s2.online(); }));
    // The slave's note, shown without blocking.
    ASSERT_TRUE(runUntil([&] { return slave.messages()->isVisible(); }, 3000));
    EXPECT_TRUE(s2.messages.contains(u"Automatic connection to Master successful"));
    ASSERT_TRUE(runUntil([&] { return slave.messages()->text().startsWith(u"Logfile update/synchronize finished!"); }, 3000))
        << slave.messages()->text().toStdString();

    // The operator field goes into the status line the others see.
    slave.findChild<QLineEdit *>(QStringLiteral("OP"))->setText(QStringLiteral("OPJOE"));
    ASSERT_TRUE(runUntil([&] { return master.stationLabel(2)->isVisible() && master.stationLabel(2)->text().endsWith(u"OPJOE"); }, 10000))
        << master.stationLabel(2)->text().toStdString();
    EXPECT_TRUE(master.stationLabel(1)->isVisible());
    EXPECT_EQ(master.stationLabel(1)->palette().color(QPalette::Window), QColor(Qt::yellow));
    EXPECT_NE(master.stationLabel(2)->palette().color(QPalette::Window), QColor(Qt::yellow));

    // Talk: the slave opens its window and sends; the master's "Text:" turns red.
    slave.toggleTalk();
    ASSERT_TRUE(slave.talk()->isVisible());
    master.talk()->tick();
    master.talk()->textLabel()->setStyleSheet({});
    slave.talk()->input()->setText(QStringLiteral("need a mult on 15"));
    slave.talk()->Send_Click();
    EXPECT_TRUE(slave.talk()->input()->text().isEmpty());
    ASSERT_TRUE(runUntil([&] { return master.talk()->received()->toPlainText().endsWith(u" 2: need a mult on 15"); }));
    master.talk()->tick();
    EXPECT_TRUE(master.talk()->marked());
    slave.talk()->tick();
    EXPECT_FALSE(slave.talk()->marked() && slave.talk()->received()->toPlainText().endsWith(u"need a mult on 15"));
    slave.toggleTalk();
    EXPECT_FALSE(slave.talk()->isVisible());

    // The host asks for the place to be saved.
    master.move(120, 80);
    m.folder.write(QStringLiteral("NETWORK"), QStringLiteral("COMMAND"), QStringLiteral("SAVEPOSITION"));
    Profile::flush();
    ASSERT_TRUE(runUntil([&] { return m.folder.read(QStringLiteral("NETWORK"), QStringLiteral("COMMAND")).isEmpty(); }, 3000));
    EXPECT_FALSE(m.folder.read(QStringLiteral("LASTSETUP"), QStringLiteral("NETWORK.LEFT")).isEmpty());

    // The host is gone: the talk window's switch goes off and the window closes.
    m.folder.write(QStringLiteral("SETUP"), QStringLiteral("MAIN-HWND"), QStringLiteral("0"));
    Profile::flush();
    ASSERT_TRUE(runUntil([&] { return !master.isVisible(); }, 5000));
    EXPECT_EQ(m.folder.read(QStringLiteral("SETUP"), QStringLiteral("NETTALKON")), u"0");
    ASSERT_TRUE(runUntil([&] { return !m.relay->stationOnline(2) || !s2.online(); }, 5000));
}

} // namespace
