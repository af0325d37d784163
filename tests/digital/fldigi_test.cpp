// The terminal on a real fldigi (the Debian package), started with a fresh
// configuration under a virtual X server: F1 puts the macro into fldigi's
// transmit buffer and keys it; Esc aborts. fldigi transmits without a sound
// card, so the XML-RPC side is all real. Also: only a loopback address is
// accepted, and MMVARI's controls through the loopback control.
#include "common/messagebox.h"
#include "sidecar/core/stationwindows.h"
#include "sidecar/digital/link/fldigimodem.h"
#include "sidecar/digital/link/mmvarimodem.h"
#include "sidecar/digital/ui/tevdigi.h"
#include "sidecar/digital/xmlrpc.h"
#include "tests/digital/terminal_station.h"
#include "tests/harness/harness.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

using namespace tev;
using namespace testing_support;

namespace {

namespace xmlrpc = digital::xmlrpc;

// One XML-RPC call to fldigi, waited for.
QVariant ask(quint16 port, const QString &method, const QVariantList &params = {})
{
    QNetworkAccessManager net;
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/RPC2").arg(port)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/xml"));
    request.setTransferTimeout(2000);
    QNetworkReply *reply = net.post(request, xmlrpc::methodCall(method, params));
    waitUntil([&] { return reply->isFinished(); }, 3000);
    const xmlrpc::Response r = xmlrpc::parseResponse(reply->readAll());
    delete reply;
    return r.ok ? r.value : QVariant(QStringLiteral("<no answer>"));
}

struct Fldigi {
    QTemporaryDir home;
    QProcess xvfb, fldigi;
    quint16 port = 0;
    QString skipped;

    Fldigi()
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("fldigi"));
        const QString x = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (program.isEmpty() || x.isEmpty()) {
            skipped = QStringLiteral("fldigi or Xvfb is not installed (scripts/install-deps installs both)");
            return;
        }
        xvfb.start(x, {u"-displayfd"_qs, u"1"_qs, u"-screen"_qs, u"0"_qs, u"800x600x24"_qs});
        if (!xvfb.waitForStarted(5000) || !xvfb.waitForReadyRead(5000)) {
            skipped = QStringLiteral("Xvfb did not start");
            return;
        }
        const QString display = u':' + QString::fromLatin1(xvfb.readLine().trimmed());
        port = freeLoopbackPort();
        quint16 arq = freeLoopbackPort();
        while (arq == port)
            arq = freeLoopbackPort();
        // A configuration that exists keeps fldigi's first-start wizard away.
        QDir().mkpath(home.path() + QStringLiteral("/cfg"));
        QFile defs(home.path() + QStringLiteral("/cfg/fldigi_def.xml"));
        defs.open(QIODevice::WriteOnly);
        defs.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<FLDIGI_DEFS>\n<MYCALL>N0CALL</MYCALL>\n</FLDIGI_DEFS>\n");
        defs.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("HOME"), home.path());
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        fldigi.setProcessEnvironment(env);
        fldigi.setStandardOutputFile(QProcess::nullDevice());
        fldigi.setStandardErrorFile(QProcess::nullDevice());
        arguments = {u"--config-dir"_qs, home.path() + QStringLiteral("/cfg"), u"--xmlrpc-server-address"_qs,
                     u"127.0.0.1"_qs, u"--xmlrpc-server-port"_qs, QString::number(port),
                     u"--arq-server-port"_qs, QString::number(arq)};
        this->program = program;
        if (!start())
            skipped = QStringLiteral("fldigi did not answer on XML-RPC");
    }
    // fldigi started (again) on the same ports, answering.
    bool start()
    {
        fldigi.start(program, arguments);
        return fldigi.waitForStarted(5000)
            && waitUntil([&] { return ask(port, QStringLiteral("fldigi.name_version")).toString().startsWith(u"fldigi"); },
                         20000);
    }
    QString program;
    QStringList arguments;
    ~Fldigi()
    {
        for (QProcess *p : {&fldigi, &xvfb}) {
            p->kill();
            p->waitForFinished(3000);
        }
    }
};

// A station whose F1 carries one of fldigi's control sequences.
struct Station1 : TerminalStation {
    explicit Station1(const char *modem) : TerminalStation(QStringLiteral("DL7TEV"), QLatin1String(modem), QStringLiteral("RTTY"))
    {
        profile().writeFile(u"FKeys.ini", u"RTTY", u"F1", u"CQ TEST DE <CALL> <CALL>^X K<CR>");
        readSettings();
    }
};

TEST(Fldigi, F1KeysTheMacroAndEscAborts)
{
    Fldigi fl;
    if (!fl.skipped.isEmpty())
        GTEST_SKIP() << fl.skipped.toStdString();
    Station1 s("3");
    s.folder.profile().writeFile(u"tevdigi.ini", u"FLDIGI", u"PORT", QString::number(fl.port));
    Tevdigi t(s.ui);
    t.show();
    ASSERT_TRUE(waitUntil([&] { return static_cast<FldigiModem *>(t.session().modem())->alive(); }, 5000));
    // The settings go out one call after another once fldigi answers: the carrier is the last.
    EXPECT_TRUE(waitUntil([&] { return ask(fl.port, QStringLiteral("modem.get_carrier")).toInt() == 2125 + 85; }, 5000))
        << ask(fl.port, QStringLiteral("modem.get_carrier")).toInt();
    EXPECT_EQ(ask(fl.port, QStringLiteral("modem.get_name")).toString(), u"RTTY");

    QTest::keyClick(&t, Qt::Key_F1);
    ASSERT_TRUE(waitUntil([&] { return t.session().transmitting(); }, 5000));
    EXPECT_EQ(ask(fl.port, QStringLiteral("main.get_trx_state")).toString(), u"TX");
    QByteArray sent;
    ASSERT_TRUE(waitUntil([&] {
        sent += ask(fl.port, QStringLiteral("tx.get_data")).toByteArray();
        return sent.contains("CQ TEST DE DL7TEV");
    }, 10000)) << sent.toStdString();
    EXPECT_FALSE(sent.contains('^'));   // fldigi's control sequences never come from a macro's text

    QTest::keyClick(&t, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return ask(fl.port, QStringLiteral("main.get_trx_state")).toString() == u"RX"; }, 5000));
    ASSERT_TRUE(waitUntil([&] { return !t.session().transmitting(); }, 3000));

    // fldigi killed and started again: it comes back in its own mode (BPSK31
    // at 1500 Hz); the terminal sets RTTY and its carrier again, or F1 would
    // call CQ in PSK.
    fl.fldigi.kill();
    fl.fldigi.waitForFinished(5000);
    ASSERT_TRUE(waitUntil([&] { return !static_cast<FldigiModem *>(t.session().modem())->alive(); }, 5000));
    ASSERT_TRUE(fl.start());
    ASSERT_TRUE(waitUntil([&] { return static_cast<FldigiModem *>(t.session().modem())->alive(); }, 10000));
    EXPECT_TRUE(waitUntil([&] { return ask(fl.port, QStringLiteral("modem.get_name")).toString() == u"RTTY"; }, 5000))
        << ask(fl.port, QStringLiteral("modem.get_name")).toString().toStdString();
    EXPECT_EQ(ask(fl.port, QStringLiteral("modem.get_carrier")).toInt(), 2125 + 85);
    // Changed at fldigi's side: the terminal shows what fldigi runs.
    ask(fl.port, QStringLiteral("modem.set_by_name"), {QStringLiteral("BPSK31")});
    EXPECT_TRUE(waitUntil([&] { return t.session().modem()->modeText() == u"BPSK"; }, 10000));
    t.close();
}

TEST(Fldigi, OnlyOnThisComputerAndGoneIsNoHang)
{
    Station1 s("3");
    const Profile &p = s.folder.profile();
    p.writeFile(u"tevdigi.ini", u"FLDIGI", u"HOST", u"192.0.2.7");
    FldigiModem remote(p);
    EXPECT_FALSE(remote.open());
    EXPECT_TRUE(recordedBoxes().join(u'\n').contains(u"loopback")) << recordedBoxes().join(u'\n').toStdString();

    // Nobody listens: the modem says so and stays usable, nothing keyed.
    const quint16 port = freeLoopbackPort();
    p.writeFile(u"tevdigi.ini", u"FLDIGI", u"HOST", u"127.0.0.1");
    p.writeFile(u"tevdigi.ini", u"FLDIGI", u"PORT", QString::number(port));
    FldigiModem gone(p);
    ASSERT_TRUE(gone.open());
    gone.sendMacro(QStringLiteral("CQ"));
    for (int i = 0; i < 5; ++i) {
        gone.poll();
        QTest::qWait(50);
    }
    EXPECT_TRUE(waitUntil([&] { return !gone.transmitting(); }, 5000));
    EXPECT_FALSE(gone.alive());
    EXPECT_EQ(FldigiModem::plainTx(QStringLiteral("CQ^r<CR>\r\nK")), u"CQr<CR>\nK");
}

TEST(Mmvari, OpeningNeverKeysAndAMacroGoesOut)
{
    LoopbackMmvari *control = nullptr;
    MmvariModem::setControlFactory([&control] {
        auto c = std::make_unique<LoopbackMmvari>();
        control = c.get();
        return c;
    });
    Station1 s("1");
    auto t = std::make_unique<Tevdigi>(s.ui);
    t->show();
    ASSERT_NE(control, nullptr);
    const QStringList opening = control->calls;
    EXPECT_FALSE(opening.contains(u"set 0:11[-1]=true")) << opening.join(u'\n').toStdString();
    EXPECT_TRUE(opening.contains(u"set 0:78[0]=rtty-L"));
    EXPECT_TRUE(opening.contains(u"set 0:80[0]=2125"));
    EXPECT_TRUE(opening.contains(u"set 0:95[0]=true") && opening.contains(u"set 0:95[1]=false"));   // PTT on RTS
    EXPECT_TRUE(opening.contains(u"set 0:18[-1]=0"));   // the first band-pass filter

    control->calls.clear();
    QTest::keyClick(t.get(), Qt::Key_F1);
    const qsizetype on = control->calls.indexOf(u"set 0:11[-1]=true");
    ASSERT_GE(on, 0) << control->calls.join(u'\n').toStdString();
    EXPECT_EQ(control->calls.value(on + 1), u"call 0:59 CQ TEST DE DL7TEV DL7TEV^X K\r\n");
    EXPECT_EQ(control->calls.value(on + 2), u"set 0:17[-1]=true");
    ASSERT_TRUE(waitUntil([&] { return t->rxWindow()->toPlainText().contains(u"DL7TEV^X K"); }, 3000));
    ASSERT_TRUE(waitUntil([&] { return !t->session().modem()->transmitting(); }, 3000));

    // A click on the view in RTTY tunes half a shift up; in PSK it only looks.
    control->calls.clear();
    Q_EMIT control->viewClick(1000.0);
    EXPECT_TRUE(control->calls.contains(u"set 0:80[0]=1085"));
    static_cast<MmvariModem *>(t->session().modem())->setMode(QStringLiteral("bpsk-L"));
    control->calls.clear();
    Q_EMIT control->viewClick(1000.0);
    EXPECT_FALSE(control->calls.join(u' ').contains(u"0:80[0]"));
    EXPECT_EQ(t->session().modem()->modeText(), u"BPSK");
    // A right click on a notch deletes it; beside the notches it opens the popup.
    control->set(MmvariControl::View, 20, 2);
    control->calls.clear();
    Q_EMIT control->viewRightClick(1500.0);
    EXPECT_TRUE(control->calls.contains(u"call 0:72 1"));

    // Setup > Display Setup holds the waterfall's kind, bandwidth and scale; FFT is kept for the next opening.
    QMenu *display = nullptr;
    for (QMenu *m : t->findChildren<QMenu *>())
        if (m->title() == u"Display Setup")
            display = m;
    ASSERT_NE(display, nullptr);
    QStringList captions;
    QAction *fft = nullptr;
    for (QAction *a : display->actions()) {
        captions << a->text();
        if (a->text() == u"&FFT display on")
            fft = a;
    }
    EXPECT_TRUE(captions.contains(u"&Waterfall display on")) << captions.join(u'|').toStdString();
    ASSERT_NE(fft, nullptr) << captions.join(u'|').toStdString();
    fft->trigger();
    EXPECT_EQ(s.folder.profile().readFile(u"tevdigi.ini", u"DIGI", u"WTYPE", u""), u"0");
    t->close();
    EXPECT_EQ(s.folder.profile().readFile(u"tevdigi.ini", u"DIGI", u"MODE", u""), u"bpsk-L");
    MmvariModem::setControlFactory({});
}

} // namespace
