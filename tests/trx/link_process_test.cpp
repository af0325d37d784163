// sidecar and a simulated radio as real processes on a pseudo-terminal:
// the host starts the link with command 22 and works through TEVLOG.INI.
#include "common/platform/windowbus.h"
#include "tests/harness/harness.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QUdpSocket>
#include <QXmlStreamReader>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace testing_support;

namespace {

struct Shack {
    TempStation station;
    QString ini = station.file(QStringLiteral("TEVLOG.INI"));
    QString pty = station.file(QStringLiteral("Temp/radio"));
    std::unique_ptr<ProgramRun> radio;
    std::unique_ptr<ProgramRun> sidecar;

    Shack(const char *family, const char *type, const char *address = "5E",
          const std::function<void(TempStation &)> &more = {})
    {
        writeSmallCountryFiles(station.folders().TempPath);
        startRadio(family, address, "14025300");
        station.write(QStringLiteral("TRX"), QStringLiteral("PORT"), QStringLiteral("COM3"));
        tev::Profile::writePath(station.file(QStringLiteral("ports.ini")), u"PORTS", u"COM3", pty);
        station.write(QStringLiteral("TRX"), QStringLiteral("TYPE"), QString::fromLatin1(type));
        station.write(QStringLiteral("TRX"), QStringLiteral("ICOMADDRESS"), QString::fromLatin1(address));
        station.write(QStringLiteral("TRX"), QStringLiteral("POLLRATE"), QStringLiteral("1"));
        station.write(QStringLiteral("LASTSETUP"), QStringLiteral("LASTMODE"), QStringLiteral("CW"));
        if (more)
            more(station);
        sidecar = std::make_unique<ProgramRun>(QStringLiteral("sidecar"), QStringList{QStringLiteral("--folder"), station.path()});
        EXPECT_TRUE(sidecar->waitForKey(ini, QStringLiteral("TEMP"), QStringLiteral("SIDECARRUN"), QStringLiteral("1"), 8000));
        EXPECT_TRUE(tev::platform::postMessage(u"DummyForm1", 2053, 22));
        tev::platform::flushPosted();
    }
    ~Shack()
    {
        if (sidecar && sidecar->running()) {
            tev::platform::postMessage(u"DummyForm1", 2053, 255);
            tev::platform::flushPosted();
            sidecar->waitForExit(3000);
        }
    }
    void startRadio(const char *family, const char *address, const char *hertz)
    {
        radio = std::make_unique<ProgramRun>(QStringLiteral("radiosim"),
            QStringList{QStringLiteral("--family"), QString::fromLatin1(family), QStringLiteral("--address"),
                        QString::fromLatin1(address), QStringLiteral("--link"), pty, QStringLiteral("--hertz"),
                        QString::fromLatin1(hertz), QStringLiteral("--echo")});
        EXPECT_TRUE(radio->waitForOutput(QStringLiteral("pty "), 5000));
    }
    bool trxBecomes(const char *key, const char *value, int ms)
    {
        return sidecar->waitForKey(ini, QStringLiteral("TRX"), QString::fromLatin1(key), QString::fromLatin1(value), ms);
    }
    void request(const char *key, const char *value)
    {
        station.write(QStringLiteral("TRX"), QString::fromLatin1(key), QString::fromLatin1(value));
    }
};

// Two poll periods of the first, slow timer, plus the process start.
constexpr int kFirstReading = 2 * 1015 + 3000;

struct FamilyCase {
    const char *family, *type, *address;
};

class LinkWithRadio : public ::testing::TestWithParam<FamilyCase> {};

TEST_P(LinkWithRadio, PublishesAndRetunes)
{
    const FamilyCase c = GetParam();
    Shack s(c.family, c.type, c.address);
    ASSERT_TRUE(s.trxBecomes("TEV_TRXCONTROL_FREQUENCY", "14.0253", kFirstReading));
    EXPECT_TRUE(s.trxBecomes("TEV_TRXCONTROL_BAND", "20", 1000));
    EXPECT_TRUE(s.trxBecomes("TEV_TRXCONTROL", "1", 3000));

    // The host asks for 40 m while working SSB: the radio goes there, in LSB.
    s.station.write(QStringLiteral("LASTSETUP"), QStringLiteral("LASTMODE"), QStringLiteral("SSB"));
    waitUntil([] { return false; }, 700);   // the supervision tick takes the host's mode
    s.request("TEV_TRXCONTROL_SETFREQUENCY", "07.0253");
    ASSERT_TRUE(s.radio->waitForOutput(QStringLiteral("state 7025300 LSB"), 4000)) << s.radio->output().toStdString();
    EXPECT_TRUE(s.trxBecomes("TEV_TRXCONTROL_SETFREQUENCY", "", 1000));
    EXPECT_TRUE(s.trxBecomes("TEV_TRXCONTROL_FREQUENCY", "7.0253", 3000));
    EXPECT_TRUE(s.trxBecomes("TEV_TRXCONTROL_BAND", "40", 1000));
    EXPECT_TRUE(s.trxBecomes("TEV_TRXCONTROL_MODE", "LSB", 3000));
}

// The poll period on the wire follows POLLRATE (350 ms a step), also for
// periods longer than the supervision tick that re-reads it.
TEST(LinkOnTheWire, PollsAtThePeriodOfPollrate)
{
    Shack s("kenwood", "KENWOOD");
    ASSERT_TRUE(s.trxBecomes("TEV_TRXCONTROL_FREQUENCY", "14.0253", kFirstReading));
    auto polls = [&] { return s.radio->output().count(QStringLiteral("got 49463b")); };   // "IF;"
    struct Rate { const char *pollRate; int periodMs; };
    for (const Rate &r : {Rate{"3", 1050}, Rate{"6", 2100}}) {
        SCOPED_TRACE(r.pollRate);
        s.request("POLLRATE", r.pollRate);
        // When each poll reaches the radio.
        QElapsedTimer clock;
        clock.start();
        std::vector<qint64> at;
        qsizetype seen = polls();
        auto pollsSeen = [&](std::size_t n) {
            return waitUntil([&] {
                if (polls() > seen) {
                    seen = polls();
                    at.push_back(clock.elapsed());
                }
                return at.size() >= n;
            }, 2045 + int(n + 1) * r.periodMs);
        };
        // The supervision tick takes the new rate within its 2 s: two polls a period apart.
        bool taken = false;
        while (!taken && at.size() < 20 && pollsSeen(at.size() + 1))
            taken = at.size() >= 2 && at[at.size() - 1] - at[at.size() - 2] >= 0.95 * r.periodMs;
        ASSERT_TRUE(taken);
        // The next polls: never sooner than the period says (a coarse timer
        // fires up to 5 % early), and not much later.
        at.erase(at.begin(), at.end() - 1);
        ASSERT_TRUE(pollsSeen(4));
        const double mean = double(at.back() - at.front()) / double(at.size() - 1);
        EXPECT_GE(mean, 0.98 * r.periodMs) << "period " << r.periodMs;
        EXPECT_LE(mean, 1.25 * r.periodMs) << "period " << r.periodMs;
    }
}

// radiosim as a radio for other programs: Debian's rigctl reads and sets
// frequency and mode on it as on the real radio.
TEST(RadiosimForOtherPrograms, RigctlReadsAndSets)
{
    const QString rigctl = QStandardPaths::findExecutable(QStringLiteral("rigctl"));
    if (rigctl.isEmpty())
        GTEST_SKIP() << "rigctl (libhamlib-utils) is not installed";
    struct Radio { const char *family, *address, *model, *baud; };
    const std::vector<Radio> radios{{"kenwood", "5E", "2014", "9600"}, {"icom", "94", "3073", "19200"},
                                    {"ft817", "5E", "1020", "9600"}, {"ftdx9000", "5E", "1030", "4800"},
                                    {"ft2000", "5E", "1029", "4800"}, {"orion", "5E", "16008", "57600"},
                                    {"ft990", "5E", "1016", "4800"}};
    // All at once: rigctl waits for the answers a radio does not give.
    QTemporaryDir dir;
    std::vector<std::unique_ptr<ProgramRun>> sims;
    std::vector<std::unique_ptr<QProcess>> clients;
    for (const Radio &r : radios) {
        const QString link = dir.filePath(QString::fromLatin1(r.family));
        sims.push_back(std::make_unique<ProgramRun>(QStringLiteral("radiosim"),
            QStringList{QStringLiteral("--family"), QString::fromLatin1(r.family), QStringLiteral("--address"),
                        QString::fromLatin1(r.address), QStringLiteral("--link"), link, QStringLiteral("--hertz"),
                        QStringLiteral("14025300")}));
        ASSERT_TRUE(sims.back()->waitForOutput(QStringLiteral("pty "), 5000));
        clients.push_back(std::make_unique<QProcess>());
        clients.back()->start(rigctl, {QStringLiteral("-m"), QString::fromLatin1(r.model), QStringLiteral("-r"), link,
                                       QStringLiteral("-s"), QString::fromLatin1(r.baud), QStringLiteral("f"), QStringLiteral("m"),
                                       QStringLiteral("F"), QStringLiteral("7025300"), QStringLiteral("M"), QStringLiteral("LSB"),
                                       QStringLiteral("0"), QStringLiteral("f"), QStringLiteral("m")});
    }
    for (std::size_t i = 0; i < radios.size(); ++i) {
        SCOPED_TRACE(radios[i].family);
        ASSERT_TRUE(clients[i]->state() == QProcess::NotRunning || clients[i]->waitForFinished(30000));
        const QStringList answers = QString::fromLatin1(clients[i]->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        ASSERT_GE(answers.size(), 6) << answers.join(u'|').toStdString() << clients[i]->readAllStandardError().right(400).toStdString();
        EXPECT_EQ(answers[0], u"14025300");
        EXPECT_EQ(answers[1], u"USB");
        EXPECT_EQ(answers[3], u"7025300");
        EXPECT_EQ(answers[4], u"LSB");
        EXPECT_TRUE(sims[i]->waitForOutput(QStringLiteral("state 7025300 LSB"), 3000)) << sims[i]->output().toStdString();
    }
}

// A station whose link serves rigctld on port, with RTS as its PTT line.
std::function<void(TempStation &)> rigctldOn(quint16 port)
{
    return [port](TempStation &st) {
        st.write(QStringLiteral("RIGCTLD"), QStringLiteral("ENABLED"), QStringLiteral("1"));
        st.write(QStringLiteral("RIGCTLD"), QStringLiteral("PORT"), QString::number(port));
        st.write(QStringLiteral("TRX"), QStringLiteral("TRXRTS"), QStringLiteral("PTT"));
    };
}

// Other programs share the radio through the link: Debian's rigctl on
// Hamlib's network model reads and sets it while the host's requests go on.
TEST(LinkAsRigctld, IndependentClientsShareTheRadio)
{
    const QString rigctl = QStandardPaths::findExecutable(QStringLiteral("rigctl"));
    if (rigctl.isEmpty())
        GTEST_SKIP() << "rigctl (libhamlib-utils) is not installed";
    const quint16 port = freeLoopbackPort();
    Shack shack("kenwood", "KENWOOD", "5E", rigctldOn(port));
    ASSERT_TRUE(shack.trxBecomes("TEV_TRXCONTROL_FREQUENCY", "14.0253", kFirstReading));
    const QString address = QStringLiteral("127.0.0.1:%1").arg(port);
    auto run = [&](const QStringList &args) {
        QProcess p;
        p.start(rigctl, QStringList{QStringLiteral("-m"), QStringLiteral("2"), QStringLiteral("-r"), address} + args);
        EXPECT_TRUE(p.waitForFinished(15000));
        return QString::fromLatin1(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    };
    // Reads: the last poll, in Hamlib's words.
    EXPECT_EQ(run({QStringLiteral("f"), QStringLiteral("m"), QStringLiteral("v"), QStringLiteral("t")}),
              (QStringList{"14025300", "USB", "2400", "VFOA", "0"}));
    // With --vfo the commands name the VFO.
    EXPECT_EQ(run({QStringLiteral("--vfo"), QStringLiteral("f"), QStringLiteral("VFOA")}), QStringList{"14025300"});
    // A set goes the host's way: the radio retunes and TEVLOG.INI shows it.
    run({QStringLiteral("F"), QStringLiteral("7010000")});
    ASSERT_TRUE(shack.trxBecomes("TEV_TRXCONTROL_FREQUENCY", "7.0100", 5000));
    EXPECT_EQ(run({QStringLiteral("f")}), QStringList{"7010000"});
    run({QStringLiteral("T"), QStringLiteral("1")});
    EXPECT_TRUE(shack.trxBecomes("TEV_TRXCONTROL_PTT", "1", 3000));
    run({QStringLiteral("T"), QStringLiteral("0")});
    EXPECT_TRUE(shack.trxBecomes("TEV_TRXCONTROL_PTT", "0", 3000));

    // Two clients and the host at once: no request lost.
    QProcess a, b;
    a.start(rigctl, {QStringLiteral("-m"), QStringLiteral("2"), QStringLiteral("-r"), address, QStringLiteral("F"), QStringLiteral("7020000")});
    b.start(rigctl, {QStringLiteral("-m"), QStringLiteral("2"), QStringLiteral("-r"), address, QStringLiteral("F"), QStringLiteral("7030000")});
    shack.request("TEV_TRXCONTROL_SETFREQUENCY", "07.0400");
    ASSERT_TRUE(a.waitForFinished(15000) && b.waitForFinished(15000));
    for (const char *set : {"state 7020000 ", "state 7030000 ", "state 7040000 "})
        EXPECT_TRUE(shack.radio->waitForOutput(QString::fromLatin1(set), 5000)) << set;

    // Hostile clients: a megabyte without a line end, and 200 connections; the link goes on.
    {
        QTcpSocket big;
        big.connectToHost(QStringLiteral("127.0.0.1"), port);
        ASSERT_TRUE(big.waitForConnected(3000));
        big.write(QByteArray(1 << 20, 'x'));
        EXPECT_TRUE(waitUntil([&] { return big.state() == QAbstractSocket::UnconnectedState; }, 5000));
        std::vector<std::unique_ptr<QTcpSocket>> many;
        for (int i = 0; i < 200; ++i) {
            many.push_back(std::make_unique<QTcpSocket>());
            many.back()->connectToHost(QStringLiteral("127.0.0.1"), port);
            many.back()->write("f");   // half a line, then silence
        }
        waitUntil([] { return false; }, 500);
        // While they are held open, a client that speaks still gets in.
        const QStringList heard = run({QStringLiteral("f")});
        EXPECT_TRUE(heard.size() == 1 && heard[0].toLongLong() > 0) << heard.join(u'|').toStdString();
    }
    run({QStringLiteral("F"), QStringLiteral("14030000")});
    EXPECT_TRUE(shack.trxBecomes("TEV_TRXCONTROL_FREQUENCY", "14.0300", 5000));
    EXPECT_TRUE(shack.sidecar->running());

    // Two bytes that once stopped the station, and Hamlib's separators.
    auto ask = [&](const QByteArray &line) {
        QTcpSocket c;
        c.connectToHost(QStringLiteral("127.0.0.1"), port);
        EXPECT_TRUE(c.waitForConnected(3000));
        c.write(line);
        QByteArray answer;
        waitUntil([&] {
            c.waitForReadyRead(50);
            answer += c.readAll();
            return answer.endsWith('\n');
        }, 3000);
        return answer;
    };
    EXPECT_EQ(ask("+\n"), "RPRT -1\n");
    EXPECT_EQ(ask(";\\get_freq\n"), "get_freq:;Frequency: 14030000;RPRT 0\n");
    EXPECT_TRUE(shack.sidecar->running());

    // The radio stops answering: the clients get an error, not its old frequency.
    shack.radio->send("silent\n");
    ASSERT_TRUE(shack.trxBecomes("TEV_TRXCONTROL", "0", 15000));
    EXPECT_EQ(ask("f\n"), "RPRT -5\n");
    shack.radio->send("talk\n");
    ASSERT_TRUE(shack.trxBecomes("TEV_TRXCONTROL", "1", 15000));
    EXPECT_EQ(ask("f\n"), "14030000\n");
}

// Two clients keep setting the radio while the host writes its own
// requests into the same key: every request reaches the radio, the host's
// and the clients' alike, and a client's RPRT 0 comes only once its request
// went to the radio.
TEST(LinkAsRigctld, TheHostAndTwoClientsLoseNoRequest)
{
    const quint16 port = freeLoopbackPort();
    Shack shack("kenwood", "KENWOOD", "5E", rigctldOn(port));
    ASSERT_TRUE(shack.trxBecomes("TEV_TRXCONTROL_FREQUENCY", "14.0253", kFirstReading));
    struct Client {
        QTcpSocket socket;
        QByteArray answers;
        QList<qint64> sets;
    };
    Client a, b;
    for (int i = 1; i <= 6; ++i) {
        a.sets << 7000000 + i * 1000;
        b.sets << 7010000 + i * 1000;
    }
    for (Client *c : {&a, &b}) {
        c->socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        ASSERT_TRUE(c->socket.waitForConnected(3000));
        QByteArray lines;   // pipelined: each waits for the one before
        for (qint64 hz : c->sets)
            lines += "F " + QByteArray::number(hz) + '\n';
        c->socket.write(lines);
    }
    const QStringList host{QStringLiteral("07.0210"), QStringLiteral("07.0220"), QStringLiteral("07.0230")};
    for (const QString &f : host) {
        waitUntil([&] {
            a.answers += a.socket.readAll();
            b.answers += b.socket.readAll();
            return false;
        }, 300);
        shack.request("TEV_TRXCONTROL_SETFREQUENCY", f.toLatin1().constData());
    }
    ASSERT_TRUE(waitUntil([&] {
        a.answers += a.socket.readAll();
        b.answers += b.socket.readAll();
        return a.answers.count('\n') >= 6 && b.answers.count('\n') >= 6;
    }, 30000)) << a.answers.toStdString() << "|" << b.answers.toStdString();
    EXPECT_EQ(a.answers, QByteArray("RPRT 0\n").repeated(6));
    EXPECT_EQ(b.answers, QByteArray("RPRT 0\n").repeated(6));
    for (const Client *c : {&a, &b})
        for (qint64 hz : c->sets)
            EXPECT_TRUE(shack.radio->waitForOutput(QStringLiteral("state %1 ").arg(hz), 3000)) << hz;
    for (const QString &f : host)
        EXPECT_TRUE(shack.radio->waitForOutput(QStringLiteral("state %1 ").arg(qint64(std::llround(f.toDouble() * 1e6))), 3000))
            << f.toStdString();
}

// The station's tools hear the link: one RadioInfo packet a change, as XML,
// with the state after it, also when a band key changes frequency and mode
// together and the radio tells them in separate answers.
class LinkBroadcasts : public ::testing::TestWithParam<FamilyCase> {};

TEST_P(LinkBroadcasts, OneRadioInfoAChange)
{
    const FamilyCase c = GetParam();
    QUdpSocket listener;
    ASSERT_TRUE(listener.bind(QHostAddress::LocalHost, 0));
    const quint16 port = listener.localPort();
    Shack shack(c.family, c.type, c.address, [port](TempStation &st) {
        st.write(QStringLiteral("BROADCAST"), QStringLiteral("ENABLED"), QStringLiteral("1"));
        st.write(QStringLiteral("BROADCAST"), QStringLiteral("PORT"), QString::number(port));
        st.write(QStringLiteral("GENERAL"), QStringLiteral("CALL"), QStringLiteral("DL7TEV"));
    });
    struct Packet {
        QString freq, mode, op;
    };
    QList<Packet> packets;
    auto collect = [&] {
        while (listener.hasPendingDatagrams()) {
            QByteArray d(int(listener.pendingDatagramSize()), '\0');
            listener.readDatagram(d.data(), d.size());
            QXmlStreamReader xml(d);
            Packet p;
            bool root = false;
            while (!xml.atEnd()) {
                if (xml.readNext() != QXmlStreamReader::StartElement)
                    continue;
                const QString name = xml.name().toString();
                if (name == u"RadioInfo")
                    root = true;
                else if (name == u"Freq")
                    p.freq = xml.readElementText();
                else if (name == u"Mode")
                    p.mode = xml.readElementText();
                else if (name == u"OpCall")
                    p.op = xml.readElementText();
            }
            EXPECT_FALSE(xml.hasError()) << d.toStdString();
            EXPECT_TRUE(root);
            packets.append(p);
        }
    };
    // Whatever else a change would give comes within the polls that read
    // the radio's whole state again: four polls answered, and no more packets.
    auto quiet = [&] {
        const qsizetype polled = shack.radio->output().count(u"\ngot ");
        waitUntil([&] {
            collect();
            return shack.radio->output().count(u"\ngot ") >= polled + 4;
        }, 5000);
        collect();
    };
    // The radio starts in USB on 20 m; an Icom tells its mode only when it changes.
    ASSERT_TRUE(waitUntil([&] { collect(); return !packets.isEmpty(); }, kFirstReading + 2000));
    EXPECT_EQ(packets.first().freq, u"1402530");   // tens of hertz
    EXPECT_EQ(packets.first().op, u"DL7TEV");
    quiet();
    struct Change {
        const char *radio, *freq, *mode;
    };
    for (const Change &change : {Change{"dial 14030000", "1403000", nullptr},   // the dial alone
                                 Change{"band 7010000 LSB", "701000", "LSB"},   // a band key
                                 Change{"band 14030000 CW", "1403000", "CW"}}) {
        SCOPED_TRACE(change.radio);
        const qsizetype before = packets.size();
        shack.radio->send(QByteArray(change.radio) + '\n');
        ASSERT_TRUE(waitUntil([&] { collect(); return packets.size() > before; }, 5000));
        quiet();
        ASSERT_EQ(packets.size(), before + 1);
        EXPECT_EQ(packets.last().freq, QLatin1String(change.freq));
        if (change.mode) {
            EXPECT_EQ(packets.last().mode, QLatin1String(change.mode));
        }
    }
    // A request from the host: one packet, once the radio has gone there.
    const qsizetype before = packets.size();
    shack.request("TEV_TRXCONTROL_SETFREQUENCY", "07.0100");
    ASSERT_TRUE(waitUntil([&] { collect(); return packets.size() > before; }, 5000));
    quiet();
    ASSERT_EQ(packets.size(), before + 1);
    EXPECT_EQ(packets.last().freq, u"701000");
}

INSTANTIATE_TEST_SUITE_P(Families, LinkBroadcasts,
                         ::testing::Values(FamilyCase{"kenwood", "KENWOOD", "5E"}, FamilyCase{"orion", "TEN-TEC-ORION", "5E"},
                                           FamilyCase{"icom", "ICOM", "5E"}),
                         [](const auto &info) { return std::string(info.param.family); });

INSTANTIATE_TEST_SUITE_P(Families, LinkWithRadio,
                         ::testing::Values(FamilyCase{"kenwood", "KENWOOD", "5E"}, FamilyCase{"icom", "ICOM", "5E"},
                                           FamilyCase{"ft1000", "FT1000D", "5E"}, FamilyCase{"ft817", "FT817", "5E"},
                                           FamilyCase{"ft990", "FT990", "5E"}, FamilyCase{"ftdx9000", "FTDX9000", "5E"}),
                         [](const auto &info) { return std::string(info.param.family); });

} // namespace
