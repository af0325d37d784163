// The cluster window with real loopback peers: clustersim, a hostile node,
// and the road of one spot from the cluster to a click that tunes the radio.
#include "common/ui/colourlist.h"
#include "sidecar/bandmap/ui/bandmap.h"
#include "sidecar/callsign/countrytable.h"
#include "sidecar/callsign/frequency.h"
#include "sidecar/cluster/link/clusterhub.h"
#include "sidecar/cluster/link/telnetlink.h"
#include "sidecar/cluster/sources.h"
#include "sidecar/cluster/spotprocessing.h"
#include "sidecar/cluster/ui/clusterwindow.h"
#include "sidecar/core/stationwindows.h"
#include "sidecar/spots/spotfiles.h"
#include "sidecar/trx/link/trxlink.h"
#include "sidecar/trx/ui/trxwindows.h"
#include "tests/cluster/contest_station.h"
#include "tests/harness/harness.h"
#include "tools/hostsim/ctyimport.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QNetworkDatagram>
#include <QUdpSocket>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

using namespace tev;
using namespace testing_support;

namespace {

struct ClusterStation : ContestStation {
    StationWindows ui{station};
    std::unique_ptr<ClusterWindow> window;

    void open(const QString &hostEntry)
    {
        folder.write(QStringLiteral("PR-TNC"), QStringLiteral("LAST-TELNET-CLUSTER"), hostEntry);
        window = std::make_unique<ClusterWindow>(ui);
        window->show();
        window->selectTab(2);
        window->telnetButton()->click();
    }
    QStringList telnetLines() const { return window->list(2)->lines(); }
    bool listed(const QString &text, int ms)
    {
        return waitUntil([&] { return telnetLines().join(u'\n').contains(text); }, ms);
    }
};

// A node of the test's own hand on loopback: the peer is the window's
// connection once it is made.
struct HandNode {
    QTcpServer server;
    QTcpSocket *peer = nullptr;
    HandNode()
    {
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, [this] { peer = server.nextPendingConnection(); });
    }
    // The station's window connected to it, as the entry named name.
    bool connect(ClusterStation &s, const char *name)
    {
        if (!server.isListening())
            return false;
        s.open(QStringLiteral("%1;x;127.0.0.1:%2").arg(QLatin1String(name)).arg(server.serverPort()));
        return waitUntil([&] { return peer != nullptr; }, 5000);
    }
};

TEST(ClusterWindow, TheRoadOfOneSpot)
{
    ClusterStation s;
    QString port;
    const auto nodeRun = startClusterNode(port, {QStringLiteral("--rate"), QStringLiteral("0")});
    ASSERT_FALSE(port.isEmpty());
    ProgramRun &node = *nodeRun;
    const auto radioRun = radioOnTheLink(s, s.ui);
    ASSERT_TRUE(radioRun);
    ProgramRun &radio = *radioRun;

    s.open(QStringLiteral("Test;clustersim;127.0.0.1:%1").arg(port));
    ASSERT_TRUE(s.listed(QStringLiteral("login:"), 5000));
    s.window->sendTelnet(QStringLiteral("DL7TEV"));
    ASSERT_TRUE(node.waitForOutput(QStringLiteral("login DL7TEV"), 5000));

    node.send((QStringLiteral("spot ") + dxde("DA0HQ", 14025.0, "DA1NEW") + u'\n').toLatin1());
    node.send((QStringLiteral("spot ") + dxde("DL1XYZ", 14030.0, "W1DUP") + u'\n').toLatin1());
    node.send((QStringLiteral("spot ") + dxde("DL2ABC", 14035.0, "DL9MUL") + u'\n').toLatin1());   // DL: not worked on... 20 m is worked
    node.send((QStringLiteral("spot ") + dxde("DL2ABC", 21035.0, "DL9MUL") + u'\n').toLatin1());   // DL on 15 m: needed
    ASSERT_TRUE(s.listed(QStringLiteral("DL9MUL"), 5000));
    ASSERT_TRUE(waitUntil([&] { return s.telnetLines().filter(QStringLiteral("21035.0")).size() == 1; }, 3000));
    const QStringList lines = s.telnetLines();
    EXPECT_TRUE(lines.filter(QStringLiteral("DA1NEW")).value(0).startsWith(u"\\0"));   // black
    EXPECT_TRUE(lines.filter(QStringLiteral("W1DUP")).value(0).startsWith(u"\\C"));   // red
    const QString multiplier = lines.filter(QStringLiteral("21035.0")).value(0);
    EXPECT_TRUE(multiplier.startsWith(u"\\9")) << multiplier.toStdString();             // blue
    EXPECT_TRUE(multiplier.endsWith(u" \\0*D"));
    EXPECT_EQ(s.folder.read(QStringLiteral("PR-TNC"), QStringLiteral("LAST-TELNET-MULTI")), multiplier.mid(2));
    const QString firstMulti = s.folder.profile().readFile(spots::kMultiplierFile, u"SPOT", u"1", u"");
    EXPECT_TRUE(firstMulti.startsWith(u"\\9")) << firstMulti.toStdString();
    for (int k = 1; k <= 5; ++k)
        EXPECT_FALSE(s.folder.profile().readFile(spots::kMultiplierFile, u"SPOT", QString::number(k), u"").contains(u"W1DUP"));

    // In the band file, drawn by band map 1 following the radio on 20 m, and a click tunes it.
    s.folder.profile().write(u"LASTSETUP", u"LASTFREQUENCY", u"14.020");
    s.folder.profile().write(u"LASTSETUP", u"LASTBAND", u"20");
    s.folder.profile().write(u"LASTSETUP", u"LASTMODE", u"CW");
    BandMap map(1, s.ui.station, s.ui.tuner(), [] {});
    map.resize(200, 500);
    map.show();
    map.FrequenzUndBalkenAusgeben();
    const BandMap::Hit *hit = nullptr;
    for (const BandMap::Hit &h : map.hits())
        if (spots::dxCall(h.line) == u"DA1NEW")
            hit = &h;
    ASSERT_NE(hit, nullptr);
    QTest::mouseClick(map.canvas(), Qt::LeftButton, {}, QPoint(map.canvas()->width() * 200 / 300, int((hit->labelY + 60) / map.twipsPerPixel())));
    ASSERT_TRUE(radio.waitForOutput(QStringLiteral("state 14025000"), 3000));
    EXPECT_TRUE(waitUntil([&] { return s.folder.read(QStringLiteral("TRX"), QStringLiteral("TEV_TRXCONTROL_FREQUENCY")) == u"14.0250"; }, 4000));
    EXPECT_EQ(s.folder.read(QStringLiteral("TRX"), QStringLiteral("TEV_TRXCONTROL_BAND")), u"20");

    // The operator clicks the dupe: the host gets the line without its colour code.
    const int row = int(s.telnetLines().indexOf(lines.filter(QStringLiteral("W1DUP")).value(0)));
    ColourList *list = s.window->list(2);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(10, (row - list->verticalScrollBar()->value()) * list->lineHeight() + 2));
    EXPECT_TRUE(s.folder.read(QStringLiteral("PR-TNC"), QStringLiteral("SELECTED-TELNET-PRSPOT")).startsWith(u"DX de DL1XYZ"));
    s.ui.trx()->close();
}

TEST(ClusterWindow, AHostileNodeAndALostConnection)
{
    ClusterStation s;
    HandNode hostile;
    ASSERT_TRUE(hostile.connect(s, "Hostile"));
    QTcpSocket *&peer = hostile.peer;
    QByteArray junk = QByteArray("\xFF\xFB\x01\xFF\xFD\x18\xFF\xFA\x18\x01\xFF\xF0", 12);
    junk += QByteArray(100 * 1024, 'X');          // 100 KB without a line end
    junk += QByteArray("\0\a\x80\x81\xFE\xC3\x28\r\n", 9);   // NUL, BEL, invalid UTF-8 and Windows-1252 bytes
    junk += "DX de DL1XYZ:    abcde.f  K1ABC        CW                             1200Z\r\n";   // no number
    junk += (dxde("DL1XYZ", 14025.0, "K2GOOD") + QStringLiteral("\r\n")).toLatin1();
    peer->write(junk);
    ASSERT_TRUE(s.listed(QStringLiteral("K2GOOD"), 5000));
    EXPECT_FALSE(s.telnetLines().join(QString()).contains(QChar(0xFF)));   // no negotiation bytes as text
    for (const QString &line : s.telnetLines())
        EXPECT_LE(line.size(), 4096 + 2);

    // The node goes away: shown, and a new connection can be made.
    peer->close();
    ASSERT_TRUE(waitUntil([&] { return s.window->telnetButton()->text() == u"Connect"; }, 3000));
    EXPECT_TRUE(s.telnetLines().last().contains(u"No Text 329"));
    peer = nullptr;
    s.window->telnetButton()->click();
    EXPECT_TRUE(waitUntil([&] { return peer != nullptr; }, 5000));
    EXPECT_EQ(s.window->telnetButton()->text(), u"Disconnect");
}

// A node that floods without ever ending its line: what waits in our socket
// stays within its bound (the node is held back by TCP instead), every piece
// is handed on, and the spot after the flood is listed.
TEST(ClusterWindow, AFloodWithoutLineEndsIsHeldBack)
{
    ClusterStation s;
    HandNode hostile;
    ASSERT_TRUE(hostile.connect(s, "Flood"));
    QTcpSocket *&peer = hostile.peer;
    constexpr qint64 kFlood = 64 * 1024 * 1024;
    const QByteArray chunk(8 * 1024 * 1024, 'X');
    qint64 sent = 0, mostBuffered = 0;
    // Faster than a slice of reading takes it: 8 MB more whenever the node's
    // side has less than that left to send.
    ASSERT_TRUE(waitUntil([&] {
        mostBuffered = std::max(mostBuffered, s.window->hub().telnet().buffered());
        if (peer->bytesToWrite() < chunk.size() && sent < kFlood) {
            peer->write(chunk);
            sent += chunk.size();
        }
        return sent >= kFlood && peer->bytesToWrite() == 0;
    }, 120000));
    peer->write((QStringLiteral("\r\n") + dxde("DL1XYZ", 14025.0, "K2AFTER") + QStringLiteral("\r\n")).toLatin1());
    ASSERT_TRUE(s.listed(QStringLiteral("K2AFTER"), 60000));
    EXPECT_LE(mostBuffered, cluster::TelnetLink::kReadBufferBytes);
    EXPECT_GE(s.window->list(2)->received(), kFlood / cluster::kMaxLine);   // every piece of the flood listed
}

// The station's tools hear each new spot once, as XML that parses whatever the node wrote.
TEST(ClusterWindow, NewSpotsGoToTheStationsTools)
{
    QUdpSocket tools;
    ASSERT_TRUE(tools.bind(QHostAddress::LocalHost, 0));
    ClusterStation s;
    s.folder.write(QStringLiteral("BROADCAST"), QStringLiteral("ENABLED"), QStringLiteral("1"));
    s.folder.write(QStringLiteral("BROADCAST"), QStringLiteral("PORT"), QString::number(tools.localPort()));
    HandNode node;
    ASSERT_TRUE(node.connect(s, "Node"));
    QTcpSocket *&peer = node.peer;
    QByteArray feed = (dxde("DL1XYZ", 14025.0, "k2good", "<b>&\x01 TU") + QStringLiteral("\r\n")).toLatin1();
    feed += "Hello from the node\r\n";   // no spot
    feed += (dxde("DL2ABC", 21280.5, "JA1ABC", "SSB") + QStringLiteral("\r\n")).toLatin1();
    peer->write(feed);
    ASSERT_TRUE(s.listed(QStringLiteral("JA1ABC"), 5000)) << s.telnetLines().join(u'\n').toStdString();

    std::vector<std::map<QString, QString>> spots;
    waitUntil([&] {
        while (tools.hasPendingDatagrams()) {
            const QByteArray d = tools.receiveDatagram().data();
            QXmlStreamReader xml(d);
            std::map<QString, QString> fields;
            while (!xml.atEnd())
                if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() != u"spot")
                    fields[xml.name().toString()] = xml.readElementText();
            EXPECT_FALSE(xml.hasError()) << d.toStdString();
            spots.push_back(fields);
        }
        return false;
    }, 1500);
    ASSERT_EQ(spots.size(), 2u);
    EXPECT_EQ(spots[0][QStringLiteral("dxcall")], u"K2GOOD");
    EXPECT_EQ(spots[0][QStringLiteral("frequency")], u"14025.0");
    EXPECT_EQ(spots[0][QStringLiteral("spottercall")], u"DL1XYZ");
    EXPECT_EQ(spots[0][QStringLiteral("comment")], u"<b>& TU");
    EXPECT_EQ(spots[0][QStringLiteral("mode")], u"CW");
    EXPECT_EQ(spots[0][QStringLiteral("action")], u"add");
    EXPECT_EQ(spots[1][QStringLiteral("frequency")], u"21280.5");
    EXPECT_EQ(spots[1][QStringLiteral("mode")], u"SSB");
    EXPECT_EQ(spots[1][QStringLiteral("timestamp")].size(), 19);   // yyyy-MM-dd HH:mm:ss
}

// A busy feed with the writes batched as in the programs: the host reading
// the band files meanwhile always finds a whole file, and when the program
// quits every spot that came in is in its band file.
TEST(ClusterWindow, ABusyFeedLosesNoSpotAndTheHostReadsWholeFiles)
{
    ClusterStation s;
    // The real country list: spotters from everywhere pass the spotter filter.
    QString error;
    ASSERT_TRUE(hostsim::writeCountryFiles(s.station.folders.TempPath,
                                           hostsim::countryTableFromCtyDat(hostsim::kDebianCtyDat).entries(), error));
    Country_Files_Load(s.station);
    QString port;
    const auto nodeRun = startClusterNode(port, {QStringLiteral("--rate"), QStringLiteral("200"), QStringLiteral("--echo")});
    ASSERT_FALSE(port.isEmpty());
    ProgramRun &node = *nodeRun;
    Profile::followEventLoop(true);

    // The host: reads every band file again and again. A band file's slots
    // are never taken away, so a read with fewer lines than the one before
    // would be a part of a file.
    const QStringList bands{"160", "80", "40", "30", "20", "17", "15", "12", "10", "6"};
    std::atomic<bool> reading{true};
    std::atomic<int> torn{0}, reads{0};
    std::thread host([&] {
        std::map<QString, qsizetype> lines;
        while (reading) {
            for (const QString &band : bands) {
                QFile f(s.station.folders.TempPath + QStringLiteral("bandmap") + band + QStringLiteral(".ini"));
                if (!f.open(QIODevice::ReadOnly))
                    continue;
                const QByteArray bytes = f.readAll();
                const qsizetype count = bytes.count('\n');
                if ((!bytes.isEmpty() && !bytes.endsWith("\r\n")) || count < lines[band])
                    ++torn;
                lines[band] = count;
                ++reads;
            }
        }
    });
    // Stopped and joined on every way out, a failed assertion's too (a
    // joinable thread at the end of scope ends the whole test program).
    const auto stopHost = [&] {
        reading = false;
        if (host.joinable())
            host.join();
    };
    const auto onEveryWayOut = qScopeGuard(stopHost);

    s.open(QStringLiteral("Busy;clustersim;127.0.0.1:%1").arg(port));
    ASSERT_TRUE(s.listed(QStringLiteral("login:"), 5000));
    s.window->sendTelnet(QStringLiteral("DL7TEV"));
    // 400 spots, one by one; then the node ends and the last of them arrive.
    auto sentLines = [&] {
        QStringList sent;
        for (const QString &l : node.output().split(u'\n'))
            if (l.startsWith(u"sent "))
                sent.append(l.mid(5));
        return sent;
    };
    ASSERT_TRUE(waitUntil([&] { return sentLines().size() >= 400; }, 15000));
    node.send("quit\n");
    ASSERT_TRUE(node.waitForExit(5000));
    // The moment the last spot is in (our own reads see it), the program quits.
    const QString lastLine = sentLines().constLast();   // the line the view reads must outlive it
    const spots::SpotLine last(lastLine);
    const QString lastBand = Band_From_Frequency(last.frequency());
    waitUntil([&] {
        for (int slot = 1; slot <= spots::kSlots; ++slot)
            if (s.folder.profile().readFile(spots::bandFile(lastBand), lastBand, QString::number(slot), u"").contains(last.dxCall()))
                return true;
        return false;
    }, 3000);
    Profile::flush();   // what quitting does
    stopHost();
    Profile::followEventLoop(false);
    EXPECT_EQ(torn, 0);
    EXPECT_GT(reads, 100);

    qsizetype checked = 0;
    const QStringList sent = sentLines();
    for (qsizetype i = 0; i < sent.size(); ++i) {
        const QString &line = sent[i];
        const spots::SpotLine spot(line);
        const QString band = Band_From_Frequency(spot.frequency());
        if (!line.startsWith(u"DX de ") || band == u"XXX" || spot.dxCall().isEmpty())
            continue;   // the node's broken lines
        if (RufzeichenAuswerten(s.station, cluster::spotterCall(line)).Kontinent.isEmpty())
            continue;   // a spotter of no known country: filtered out
        bool replaced = false;   // a later spot on the same frequency takes its slot
        for (qsizetype j = i + 1; j < sent.size(); ++j)
            replaced = replaced || spots::SpotLine(sent[j]).frequencyText() == spot.frequencyText();
        if (replaced)
            continue;
        QFile f(s.station.folders.TempPath + QStringLiteral("bandmap") + band + QStringLiteral(".ini"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << band.toStdString();
        const QByteArray disk = f.readAll();
        QStringList mentions;
        for (const QString &other : sent)
            if (other.contains(spot.dxCall()) || spots::SpotLine(other).frequencyText() == spot.frequencyText())
                mentions << other;
        EXPECT_TRUE(disk.contains(spot.dxCall().toLatin1())) << line.toStdString() << "\n" << mentions.join(u'\n').toStdString()
                                                             << "\nfile lines " << disk.count('\n');
        ++checked;
    }
    EXPECT_GT(checked, 250);
}

TEST(ClusterWindow, OpeningStateAndHostSpotCommands)
{
    ClusterStation s;
    s.folder.profile().write(u"LASTSETUP", u"FKSECTION", u"CQWWCW");
    Profile::writePath(s.folder.file(QStringLiteral("contestsetup.ini")), u"CQWWCW", u"BAND", u"70cm,02m,6m,10m,12m,15m,17m,20m,30m,40m,80m,160m");
    s.station.host.refresh(s.folder.profile(), s.station.SO2R_Mode);
    s.folder.write(QStringLiteral("PR-TNC"), QStringLiteral("DXSPOTSEND"), QStringLiteral("dx 14025.0 K1ABC"));
    ClusterWindow window(s.ui);
    EXPECT_TRUE(window.findChild<QCheckBox *>(QStringLiteral("Alle"))->isChecked());
    for (const char *band : {"M70", "M2", "M6", "M10", "M12", "M15", "M17", "M20", "M30", "M40", "M80", "M160"})
        EXPECT_TRUE(window.findChild<QCheckBox *>(QLatin1String(band))->isChecked()) << band;
    EXPECT_TRUE(window.findChild<QCheckBox *>(QStringLiteral("CW"))->isChecked());
    EXPECT_FALSE(window.findChild<QCheckBox *>(QStringLiteral("SSB"))->isChecked());
    EXPECT_EQ(s.folder.read(QStringLiteral("PR-TNC"), QStringLiteral("DXSPOTSEND")), u"");   // emptied at opening
    EXPECT_EQ(s.folder.read(QStringLiteral("PR-TNC"), QStringLiteral("MAKEDXSPOT")), u"0");

    // No link and no network: the host's spot command waits.
    s.folder.write(QStringLiteral("PR-TNC"), QStringLiteral("DXSPOTSEND"), QStringLiteral("dx 14025.0 K1ABC"));
    window.DXSpotSendenTimer_Timer();
    EXPECT_EQ(s.folder.read(QStringLiteral("PR-TNC"), QStringLiteral("DXSPOTSEND")), u"dx 14025.0 K1ABC");
    window.close();
    EXPECT_EQ(s.folder.read(QStringLiteral("SETUP"), QStringLiteral("PRCHECKON")), u"0");
    EXPECT_EQ(s.folder.read(QStringLiteral("PR-TNC"), QStringLiteral("SPOTFROM-EU")), u"1");
}

TEST(ClusterWindow, StationNetworkAndSo2rCopy)
{
    ClusterStation s;
    const Profile &p = s.folder.profile();
    p.write(u"NETWORK", u"ENABLED", u"1");
    p.write(u"NETWORK", u"STATIONNUMBER", u"2");
    p.write(u"NETWORK", u"SO2R-ENABLED", u"0");
    QDir(s.folder.path()).mkpath(QStringLiteral("Network/2"));
    QDir(s.folder.path()).mkpath(QStringLiteral("SO2R/Temp"));
    const QString box = s.folder.file(QStringLiteral("Network/2/"));
    QFile stale(box + QStringLiteral("old.pro"));
    stale.open(QIODevice::WriteOnly);
    stale.close();
    ClusterWindow window(s.ui);
    EXPECT_FALSE(QFile::exists(box + QStringLiteral("old.pro")));   // deleted at opening
    auto *network = window.findChild<QCheckBox *>(QStringLiteral("Network"));
    ASSERT_TRUE(network->isEnabled());
    network->setChecked(true);

    // A line from another station arrives as a .pro file: listed, stored, deleted.
    QFile incoming(box + QStringLiteral("DXSpot_7.pro"));
    ASSERT_TRUE(incoming.open(QIODevice::WriteOnly));
    incoming.write((dxde("DL1XYZ", 14044.0, "DA5NET") + QStringLiteral("\r\nXXX\r\nXXX\r\n")).toLatin1());
    incoming.close();
    ASSERT_TRUE(waitUntil([&] { return window.list(3)->lines().join(u'\n').contains(u"DA5NET"); }, 4000));
    EXPECT_FALSE(QFile::exists(incoming.fileName()));
    // A macro on the network tab becomes a Text_ file for the master.
    window.selectTab(3);
    window.PR_Macro_Send(QStringLiteral("hello all"));
    QFile text(box + QStringLiteral("Text_1.pra"));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_EQ(text.readAll(), "hello all\r\n2\r\nXXX\r\n");
    // The host's spot command with no link: announced through the network.
    p.write(u"PR-TNC", u"DXSPOTSEND", u"dx 14025.0 K1ABC");
    window.DXSpotSendenTimer_Timer();
    EXPECT_TRUE(QFile::exists(box + QStringLiteral("DXAnnounce_1.pra")));
    EXPECT_EQ(p.read(u"PR-TNC", u"DXSPOTSEND", u"x"), u"");

    // The main station of an SO2R pair copies the band files it changed.
    p.write(u"NETWORK", u"SO2R-ENABLED", u"1");
    p.write(u"NETWORK", u"SO2R", u"0");
    Profile::flush();
    EXPECT_TRUE(waitUntil([&] { return QFile::exists(s.folder.file(QStringLiteral("SO2R/Temp/bandmap20.ini"))); }, 4000));
}

} // namespace
