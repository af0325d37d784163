// skyrelay's messages, hand-over keys, stores and log reading, without sockets.
#include "skyrelay/logsync.h"
#include "skyrelay/protocol.h"
#include "skyrelay/stores.h"
#include "tests/harness/harness.h"
#include "tools/skyhost/hostside.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace tev;
using namespace tev::skyrelay;
using namespace testing_support;

namespace {

TEST(SkyrelayMessages, ComposedAndParsedWithTheirFields)
{
    const Sender s{QStringLiteral("CW"), QStringLiteral("14.020"), QStringLiteral("RUN"), QStringLiteral("DL|7TEV")};
    EXPECT_EQ(compose('A', 3, {}, {}, s), "A|3|||CW|14.020|RUN|DL!7TEV|");
    EXPECT_EQ(composeZ(), "Z|1|");
    EXPECT_EQ(composeB(5), "B|5|");
    EXPECT_EQ(composeC(7), "C|7|ZZZZZ");

    struct Case {
        QByteArray bytes;
        bool valid;
        char type;
        int station;
        QString data1, data2, op;
    };
    const Case cases[] = {
        {"Q|2|00012 DL1ABC|UPDATEQSO|CW|14.020|S+P|OP|", true, 'Q', 2, "00012 DL1ABC", "UPDATEQSO", "OP"},
        // A QSO with "|" of its own arrives whole.
        {"Q|2|a|b|c|UPDATEQSO|CW|14.020|S+P|OP|", true, 'Q', 2, "a|b|c", "UPDATEQSO", "OP"},
        {"T|12|hello there||SSB|7.050|RUN|X|", true, 'T', 12, "hello there", "", "X"},
        {"Z|1|", true, 'Z', 1, "", "", ""},
        {"B|4|", true, 'B', 4, "", "", ""},
        {"C|3|ZZZZZ", true, 'C', 3, "ZZZZZ", "", ""},
        {"A|13|||CW|1|RUN|X|", true, 'A', 13, "", "", "X"},   // parsed, refused by its station
        {"X|1|||CW|1|RUN|X|", false, 0, 0, {}, {}, {}},      // no such type
        {"Q|x|a||CW|1|RUN|X|", false, 0, 0, {}, {}, {}},     // no station number
        {"Q|2|a|CW|1|RUN|", false, 0, 0, {}, {}, {}},        // fields missing
        {"Q|2|a||CW|1|RUN|X", false, 0, 0, {}, {}, {}},      // no last "|"
        {"", false, 0, 0, {}, {}, {}},
        {"Q", false, 0, 0, {}, {}, {}},
    };
    for (const Case &c : cases) {
        const auto m = parse(c.bytes);
        ASSERT_EQ(m.has_value(), c.valid) << c.bytes.toStdString();
        if (!m)
            continue;
        EXPECT_EQ(m->type, c.type) << c.bytes.toStdString();
        EXPECT_EQ(m->station, c.station) << c.bytes.toStdString();
        EXPECT_EQ(m->data1, c.data1) << c.bytes.toStdString();
        EXPECT_EQ(m->data2, c.data2) << c.bytes.toStdString();
        EXPECT_EQ(m->op, c.op) << c.bytes.toStdString();
    }
    EXPECT_FALSE(parse("A|0|||CW|1|RUN|X|")->stationValid());
    EXPECT_FALSE(parse("A|13|||CW|1|RUN|X|")->stationValid());
    // Round trip of a full message with text outside ASCII.
    const auto back = parse(compose('Q', 4, QStringLiteral("00001 OZ/DL1ÄÖ"), kUpdateQso, s));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->data1, u"00001 OZ/DL1ÄÖ");
    EXPECT_EQ(back->frequency, u"14.020");
    EXPECT_EQ(back->running, u"RUN");

    EXPECT_EQ(statusLine(2, QStringLiteral("14.020"), QStringLiteral("RUN"), QStringLiteral("DL7TEV")), u" 2   14.020 RUN   DL7TEV");
}

TEST(SkyrelayHandOver, SlotsSplitAt200AndFillInOrder)
{
    TempStation st(false);
    const Profile &p = st.profile();
    const QString longText = QString(200, u'a') + QStringLiteral("rest_of_it");
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(storeForHost(p, i == 0 ? longText : QStringLiteral("q%1").arg(i).leftJustified(230, u'_')));
    EXPECT_EQ(p.read(u"NETWORK", u"QSOIN1", u""), QString(200, u'a'));
    EXPECT_EQ(p.read(u"NETWORK", u"QSOIN11", u""), u"rest_of_it");
    EXPECT_TRUE(p.read(u"NETWORK", u"QSOIN101", u"").startsWith(u"__"));
    EXPECT_FALSE(storeForHost(p, QStringLiteral("eleven")));   // all ten in use
    p.write(u"NETWORK", u"QSOIN4", u"");
    EXPECT_FALSE(storeForHost(p, QStringLiteral("x")));        // its rest is still there
    p.write(u"NETWORK", u"QSOIN41", u"");
    EXPECT_TRUE(storeForHost(p, QStringLiteral("into four")));
    EXPECT_EQ(p.read(u"NETWORK", u"QSOIN4", u""), u"into four");
    // What the host has not taken yet, whole.
    const QList<QString> waiting = qsosForHost(p);
    ASSERT_EQ(waiting.size(), 10);
    EXPECT_EQ(waiting[0], longText);
    EXPECT_EQ(waiting[3], u"into four");

    // The host's side: a slot is taken only with both parts there.
    EXPECT_FALSE(nextOwnQso(p));
    p.write(u"NETWORK", u"QSOOUT3", u"first");
    EXPECT_FALSE(nextOwnQso(p));
    p.write(u"NETWORK", u"QSOOUT31", u"second");
    const auto own = nextOwnQso(p);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->slot, 3);
    EXPECT_EQ(own->text, u"firstsecond");
    clearOwnQso(p, 3);
    EXPECT_FALSE(nextOwnQso(p));
    // A newer QSO in a lower slot (it was free first) waits for the older one.
    p.write(u"NETWORK", u"QSOOUT1", u"00012_newer");
    p.write(u"NETWORK", u"QSOOUT11", u"rest");
    p.write(u"NETWORK", u"QSOOUT2", u"00011_older");
    p.write(u"NETWORK", u"QSOOUT21", u"rest");
    EXPECT_EQ(nextOwnQso(p)->slot, 2);
    clearOwnQso(p, 2);
    EXPECT_EQ(nextOwnQso(p)->slot, 1);
}

TEST(SkyrelayStores, TheQueueKeepsEveryLineAndDeliveredSurvivesARestart)
{
    TempStation st(false);
    const QString path = st.folders().TempPath + QStringLiteral("__NETTEMP__.log");
    {
        // An old queue with an empty line and more than 2,000 lines: nothing is cut.
        QByteArray bytes = "first\r\n\r\n";
        for (int i = 0; i < 2500; ++i)
            bytes += "q" + QByteArray::number(i) + "\r\n";
        putBytes(path, bytes);
    }
    UploadQueue q(path);
    EXPECT_EQ(q.size(), 2501);
    EXPECT_EQ(q.front(), u"first");
    ASSERT_TRUE(q.popFront());
    ASSERT_TRUE(q.append(oneLine(QStringLiteral("with\r\nbreak"))));
    UploadQueue again(path);
    EXPECT_EQ(again.size(), 2501);
    EXPECT_EQ(again.front(), u"q0");
    q.reload();
    while (q.size() > 1)
        ASSERT_TRUE(q.popFront());
    EXPECT_EQ(q.front(), u"with  break");
    ASSERT_TRUE(q.popFront());
    EXPECT_FALSE(QFile::exists(path));

    const QString dpath = st.folders().TempPath + QStringLiteral("__NETDELIVERED__.dat");
    {
        Delivered d(dpath);
        d.add(qsoIdentity(QStringLiteral("00001 DL1ABC   x")));
        d.add(42);
        d.addKnown(7);   // for this run only
    }
    // A torn last record (a crash while appending) is left out.
    QFile f(dpath);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("abc");
    f.close();
    Delivered d(dpath);
    EXPECT_EQ(d.size(), 2u);
    // A synchronised line ("_" for blanks) is the same QSO as the live one.
    EXPECT_TRUE(d.contains(qsoIdentity(QStringLiteral("00001_DL1ABC___x___"))));
    EXPECT_FALSE(d.contains(7));
    d.add(99);
    EXPECT_EQ(Delivered(dpath).size(), 3u);
}

TEST(SkyrelayLogSync, TheSlaveNamesItsLastForeignQsoAndTheMasterSendsWhatFollows)
{
    // Stations 1, 2, 3 in one log; the slave is station 2.
    QList<QString> lines;
    for (int i = 0; i < 12; ++i)
        lines << QStringLiteral("header %1").arg(i);
    const int stations[] = {1, 2, 3, 1, 2, 3, 1};
    for (int i = 0; i < 7; ++i)
        lines << skyhost::qsoLine(98 + i, QStringLiteral("C%1").arg(i), stations[i]);
    lines << QString();
    const QList<QString> qsos = qsoLines(lines);
    ASSERT_EQ(qsos.size(), 7);
    EXPECT_EQ(loggingStation(qsos[2]), 3);
    EXPECT_EQ(syncKey(qsos, 2), u"00104 ");
    EXPECT_EQ(syncKey(qsos.mid(0, 5), 2), u"00101 ");
    EXPECT_EQ(syncKey({qsos[1], qsos[4]}, 2), QString());   // nothing from another station yet

    auto calls = [](const QList<SyncItem> &plan) {
        QStringList out;
        for (const SyncItem &i : plan)
            out << (i.qso ? i.text.mid(6, 18).remove(u'_') : QStringLiteral("note ") + i.text);
        return out;
    };
    // After the key line, every QSO not of the slave, blanks as "_"; a note at each hundredth before it.
    EXPECT_EQ(calls(syncPlan(qsos, QStringLiteral("00101 "), 2)), (QStringList{"note 00100", "C5", "C6"}));
    EXPECT_FALSE(syncPlan(qsos, QStringLiteral("00101 "), 2).last().text.contains(u' '));
    // No key, or one the master's log does not hold: all but the slave's own.
    EXPECT_EQ(calls(syncPlan(qsos, {}, 2)), (QStringList{"C0", "C2", "C3", "C5", "C6"}));
    EXPECT_EQ(calls(syncPlan(qsos, QStringLiteral("77777 "), 2)), (QStringList{"C0", "C2", "C3", "C5", "C6"}));
    EXPECT_EQ(calls(syncPlan(qsos, QStringLiteral("00104 "), 3)), QStringList{"note 00100"});   // up to date
}

TEST(SkyrelayLogSync, QsosOnTheirWayIntoTheMastersLogJoinThePlanOnce)
{
    auto line = [](int number, const QString &call, int station) {
        return skyhost::qsoLine(number, call, station).replace(u' ', u'_');   // as it travels
    };
    const QList<QString> logged{skyhost::qsoLine(1, QStringLiteral("IN1"), 3), skyhost::qsoLine(2, QStringLiteral("IN2"), 2)};
    QList<SyncItem> plan = syncPlan(logged, {}, 2);
    ASSERT_EQ(plan.size(), 1);
    // Already logged (its logged form has blanks), the slave's own, and a second copy are left out.
    addOnTheirWay(plan, logged,
                  {line(1, QStringLiteral("IN1"), 3), line(3, QStringLiteral("WAY1"), 3), line(4, QStringLiteral("OWN"), 2),
                   line(3, QStringLiteral("WAY1"), 3), skyhost::qsoLine(5, QStringLiteral("WAY2"), 1)},
                  2);
    QStringList calls;
    for (const SyncItem &i : plan)
        calls << i.text.mid(6, 18).remove(u'_');
    EXPECT_EQ(calls, (QStringList{"IN1", "WAY1", "WAY2"}));
    EXPECT_FALSE(plan.last().text.contains(u' '));
}

} // namespace
