// sidecar as the host runs it, fed by a real cluster node: with BROADCAST on,
// each spot that passes the spotter filter goes to the station's tools as
// one "spot" packet, whatever else the node sends.
#include "common/platform/windowbus.h"
#include "tests/harness/harness.h"

#include <QFile>
#include <QNetworkDatagram>
#include <QUdpSocket>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <map>

using namespace testing_support;

namespace {

struct Heard {
    QString root, dxCall, frequency, spotter, action, timestamp;
};

Heard heard(const QByteArray &datagram)
{
    Heard h;
    QXmlStreamReader xml(datagram);
    std::map<QString, QString *> fields{{QStringLiteral("dxcall"), &h.dxCall},      {QStringLiteral("frequency"), &h.frequency},
                                        {QStringLiteral("spottercall"), &h.spotter}, {QStringLiteral("action"), &h.action},
                                        {QStringLiteral("timestamp"), &h.timestamp}};
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString name = xml.name().toString();
        if (h.root.isEmpty())
            h.root = name;
        else if (const auto it = fields.find(name); it != fields.end())
            *it->second = xml.readElementText();
    }
    EXPECT_FALSE(xml.hasError()) << datagram.toStdString();
    return h;
}

TEST(SpotBroadcastProcess, EachSpotPastTheFilterIsOnePacket)
{
    QUdpSocket tools;
    ASSERT_TRUE(tools.bind(QHostAddress::LocalHost, 0));
    TempStation station;
    writeSmallCountryFiles(station.folders().TempPath);   // DL and DA in Europe, W in North America

    // What the node sends: spotters from Europe pass, from North America
    // they are filtered out, a call spotted again is a spot again, and broken
    // lines are no spots.
    struct Line {
        QString text;
        bool passes;
    };
    std::vector<Line> lines;
    const char *spotters[] = {"DL1ABC", "DA0HQ-#", "W3LPL-#"};
    for (int i = 0; i < 30; ++i) {
        const char *spotter = spotters[i % 3];
        const QByteArray call = "K" + QByteArray::number(i % 10) + "AB" + char('A' + i / 10);
        const double kHz = i == 12 ? 14001.1 : 14000.0 + i + 0.1 * (i % 10);   // the 13th spots the 2nd again
        lines.push_back({dxDeLine(spotter, kHz, i == 12 ? "K1ABA" : call.constData(), "CQ", 12, 0), i % 3 != 2});
        if (i % 10 == 5)
            lines.push_back({QStringLiteral("DX de ???:   abc.d  #### garbage"), false});
    }
    lines.push_back({QStringLiteral("DX de"), false});
    const QString feed = station.file(QStringLiteral("spots.txt"));
    {
        QFile f(feed);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (const Line &l : lines)
            f.write(l.text.toLatin1() + "\n");
    }

    QString port;
    const auto node = startClusterNode(port, {QStringLiteral("--rate"), QStringLiteral("10"), QStringLiteral("--file"), feed,
                                              QStringLiteral("--count"), QString::number(lines.size()), QStringLiteral("--echo")});
    ASSERT_FALSE(port.isEmpty());
    station.write(QStringLiteral("GENERAL"), QStringLiteral("CALL"), QStringLiteral("DL7TEV"));
    station.write(QStringLiteral("PR-TNC"), QStringLiteral("LAST-TELNET-CLUSTER"), QStringLiteral("Test;clustersim;127.0.0.1:%1").arg(port));
    station.write(QStringLiteral("PR-TNC"), QStringLiteral("TELNET-AUTOCONNECT"), QStringLiteral("1"));
    station.write(QStringLiteral("PR-TNC"), QStringLiteral("SPOTFROM-NA"), QStringLiteral("0"));
    station.write(QStringLiteral("BROADCAST"), QStringLiteral("ENABLED"), QStringLiteral("1"));
    station.write(QStringLiteral("BROADCAST"), QStringLiteral("PORT"), QString::number(tools.localPort()));
    ProgramRun sidecar(QStringLiteral("sidecar"), {QStringLiteral("--folder"), station.path()});
    ASSERT_TRUE(sidecar.waitForKey(station.file(QStringLiteral("TEVLOG.INI")), QStringLiteral("TEMP"), QStringLiteral("SIDECARRUN"),
                                   QStringLiteral("1"), 8000));
    // The host opens the cluster window: its switch on, then command 21.
    station.write(QStringLiteral("SETUP"), QStringLiteral("PRCHECKON"), QStringLiteral("1"));
    ASSERT_TRUE(tev::platform::postMessage(u"DummyForm1", 2053, 21));
    tev::platform::flushPosted();
    ASSERT_TRUE(node->waitForOutput(QStringLiteral("login DL7TEV"), 8000)) << node->output().toStdString();

    // The node streams from the login on, every line once.
    ASSERT_TRUE(waitUntil([&] { return node->output().count(QStringLiteral("\nsent ")) == qsizetype(lines.size()); }, 15000))
        << node->output().toStdString() << "\nsidecar " << (sidecar.running() ? "running" : "ended") << "\n"
        << sidecar.output().toStdString();
    std::vector<Heard> packets;
    waitUntil([&] {
        while (tools.hasPendingDatagrams())
            packets.push_back(heard(tools.receiveDatagram().data()));
        return false;
    }, 2000);

    std::vector<QString> expected;
    for (const Line &l : lines)
        if (l.passes)
            expected.push_back(l.text.mid(26, 12).trimmed() + u' ' + l.text.mid(15, 9).trimmed());
    std::vector<QString> got;
    for (const Heard &h : packets) {
        EXPECT_EQ(h.root, u"spot");
        EXPECT_EQ(h.action, u"add");
        EXPECT_TRUE(h.spotter == u"DL1ABC" || h.spotter == u"DA0HQ-#") << h.spotter.toStdString();
        EXPECT_EQ(h.timestamp.size(), 19) << h.timestamp.toStdString();   // yyyy-MM-dd HH:mm:ss
        got.push_back(h.dxCall + u' ' + h.frequency);
    }
    EXPECT_EQ(got, expected);
    tev::platform::postMessage(u"DummyForm1", 2053, 255);
    tev::platform::flushPosted();
    EXPECT_TRUE(sidecar.waitForExit(5000));
}

} // namespace
