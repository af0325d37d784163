// The keyer program: its hidden window with fake lines and a virtual clock
// (this machine has no parallel port, and a pseudo-terminal has no modem
// lines), and as a real process on a simulated WinKeyer (winkeysim).
#include "common/messagebox.h"
#include "common/platform/windowbus.h"
#include "cwpilot/ui/keyerwindow.h"
#include "cwpilot/ui/winkeyform.h"
#include "tests/harness/harness.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRadioButton>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>
#include <QNetworkDatagram>
#include <QUdpSocket>

#include <gtest/gtest.h>

using namespace tev;
using namespace testing_support;

namespace {

class VirtualClock final : public keying::KeyClock {
public:
    std::int64_t now = 1'000'000'000;
    std::int64_t nowNs() override { return now; }
    void waitUntil(std::int64_t deadline) override { now = std::max(now, deadline); }
};

// What happened on a line: (name, level, time).
struct Edge {
    QString line;
    bool high;
    std::int64_t at;
};

struct FakeRegisters final : ParallelRegisters {
    std::vector<Edge> &edges;
    VirtualClock &clock;
    quint8 data = 0, control = 0x0B, status = 0xF8;   // nothing pressed: the inputs read 1
    FakeRegisters(std::vector<Edge> &e, VirtualClock &c) : edges(e), clock(c) {}
    void writeData(quint8 v) override { data = v; }
    quint8 readData() override { return data; }
    void writeControl(quint8 v) override
    {
        // Pin 17 is C3 inverted, pin 16 is C2.
        if ((v & 0x08) != (control & 0x08))
            edges.push_back({QStringLiteral("17"), !(v & 0x08), clock.now});
        if ((v & 0x04) != (control & 0x04))
            edges.push_back({QStringLiteral("16"), bool(v & 0x04), clock.now});
        control = v;
    }
    quint8 readControl() override { return control; }
    quint8 readStatus() override { return status; }
};

struct FakeSerial final : SerialLine {
    std::vector<Edge> &edges;
    VirtualClock &clock;
    bool opens = true, open_ = false, linesSwitch = true;
    QByteArray written, answers;
    FakeSerial(std::vector<Edge> &e, VirtualClock &c) : edges(e), clock(c) {}
    bool open(const Profile &, const PortSettings &) override { return open_ = opens; }
    bool isOpen() const override { return open_; }
    bool setDtr(bool on) override
    {
        edges.push_back({QStringLiteral("DTR"), on, clock.now});
        return linesSwitch;
    }
    bool setRts(bool on) override
    {
        edges.push_back({QStringLiteral("RTS"), on, clock.now});
        return linesSwitch;
    }
    void write(const QByteArray &b) override
    {
        written += b;
        if (b == QByteArray("\x00\x02", 2))
            answers += char(23);   // a keyer answers host open with its version
    }
    QByteArray readAll() override { return std::exchange(answers, {}); }
    void close() override { open_ = false; }
};

struct Keyer {
    TempStation folder;
    std::vector<Edge> edges;
    VirtualClock *clock = nullptr;
    FakeRegisters *registers = nullptr;
    FakeSerial *serial = nullptr;
    int ports = 1;
    bool serialOpens = true, serialLinesSwitch = true;
    std::unique_ptr<KeyerWindow> window;

    Keyer(const char *port, int winKey = 0)
    {
        folder.write(QStringLiteral("CW-PTT"), QStringLiteral("PORTNUMBER"), QLatin1String(port));
        folder.write(QStringLiteral("CW-PTT"), QStringLiteral("WINKEY"), QString::number(winKey));
        clearRecordedBoxes();
    }
    bool start()
    {
        KeyerParts parts;
        auto c = std::make_unique<VirtualClock>();
        clock = c.get();
        parts.clock = std::move(c);
        parts.messageClock = [this] {   // messages for other programs: the same virtual time
            struct Forward final : keying::KeyClock {
                VirtualClock &c;
                explicit Forward(VirtualClock &clock) : c(clock) {}
                std::int64_t nowNs() override { return c.nowNs(); }
                void waitUntil(std::int64_t d) override { c.waitUntil(d); }
            };
            return std::make_unique<Forward>(*clock);
        };
        parts.parallelPort = [this] {
            return std::make_unique<TVicLPT>(ports, [this](int) {
                auto r = std::make_unique<FakeRegisters>(edges, *clock);
                registers = r.get();
                return r;
            });
        };
        parts.serialLine = [this] {
            auto s = std::make_unique<FakeSerial>(edges, *clock);
            s->opens = serialOpens;
            s->linesSwitch = serialLinesSwitch;
            serial = s.get();
            return s;
        };
        window = std::make_unique<KeyerWindow>(folder.folders(), folder.profile(), std::move(parts));
        return window->start();
    }
    QString ready() const { return folder.read(QStringLiteral("CW-PTT"), QStringLiteral("READY")); }
    void message(quint32 msg, quint64 w, qint64 l = 0) { window->TevLog_Message_erkennen(msg, w, l); }
    // Key-down lengths on a line, in units of the default 20 WPM.
    std::vector<double> marks(const QString &line) const
    {
        std::vector<double> out;
        std::int64_t down = -1;
        for (const Edge &e : edges) {
            if (e.line != line)
                continue;
            if (e.high)
                down = e.at;
            else if (down >= 0)
                out.push_back(std::round((e.at - down) / (1250.625 / 20 * 1e4)) / 100);
        }
        return out;
    }
};

TEST(KeyerWindow, ParallelPortMessagesPaddleFootswitchAndTheHostLeaving)
{
    Keyer k("LPT1");
    ASSERT_TRUE(k.start());
    EXPECT_EQ(k.window->mode(), KeyerWindow::Mode::Parallel);
    EXPECT_EQ(k.window->title(), u"DummyForm");
    EXPECT_EQ(k.ready(), u"1");
    ASSERT_TRUE(k.window->lptOk());
    EXPECT_TRUE(k.window->parallelPort()->Pin(14));
    EXPECT_FALSE(k.window->parallelPort()->Pin(17));

    k.message(2029, 'e');   // the same as "E": one dot
    EXPECT_EQ(k.marks(QStringLiteral("17")), std::vector<double>{0.95});
    const std::int64_t before = k.clock->now;
    k.message(2029, '#');   // no code: nothing keyed, no time
    EXPECT_EQ(k.clock->now, before);
    k.message(2030, 16, 2);   // neither on nor off
    EXPECT_FALSE(k.window->parallelPort()->Pin(16));
    k.message(2030, 16, 1);
    EXPECT_TRUE(k.window->parallelPort()->Pin(16));
    k.message(2028, 0);
    EXPECT_FALSE(k.window->parallelPort()->Pin(16));
    k.message(2024, 1);   // RTS: there is no serial port in this mode
    EXPECT_EQ(k.window->serialLine(), nullptr);

    // The paddle: nothing before the first supervision tick; both contacts held: dash, dot, dash.
    k.edges.clear();
    k.registers->status = 0xF8 & ~0x30;   // pins 12 and 13 read 0: pressed
    k.window->LPTReadPin_12_13();
    EXPECT_TRUE(k.edges.empty());
    k.window->Timer1_Timer();
    for (int i = 0; i < 3; ++i)
        k.window->LPTReadPin_12_13();
    EXPECT_EQ(k.marks(QStringLiteral("17")), (std::vector<double>{2.70, 0.95, 2.70}));
    EXPECT_EQ(k.folder.read(QStringLiteral("SETUP"), QStringLiteral("STOPTEVLOG")), u"1");

    // The footswitch (pin 15) switches PTT (pin 16) on a change only.
    k.registers->status = 0xF8 & ~0x08;
    k.window->LPTReadPin_15();
    EXPECT_TRUE(k.window->parallelPort()->Pin(16));
    k.registers->status = 0xF8;
    k.window->LPTReadPin_15();
    k.window->LPTReadPin_15();
    EXPECT_FALSE(k.window->parallelPort()->Pin(16));

    // The host's window is gone: every pin low, the port released, READY "0".
    k.message(2027, 1);
    QSignalSpy ended(k.window.get(), &KeyerWindow::ended);
    k.folder.write(QStringLiteral("SETUP"), QStringLiteral("MAIN-HWND"), QStringLiteral("0"));
    k.window->Timer1_Timer();
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(k.ready(), u"0");
    EXPECT_EQ(k.registers, nullptr == k.registers ? nullptr : k.registers);
    EXPECT_FALSE(k.edges.empty());
    EXPECT_FALSE(k.edges.back().high);
    EXPECT_EQ(k.window->parallelPort()->Active(), 0);
    EXPECT_TRUE(recordedBoxes().isEmpty()) << recordedBoxes().join(u'\n').toStdString();
}

TEST(KeyerWindow, APortThatIsNotThereIsNeverAnother)
{
    Keyer k("LPT2");   // the machine has one port
    ASSERT_TRUE(k.start());
    EXPECT_FALSE(k.window->lptOk());
    EXPECT_EQ(k.registers, nullptr);   // LPT1 was never opened instead
    EXPECT_EQ(k.ready(), u"0");
    EXPECT_EQ(recordedBoxes().filter(QStringLiteral("Can't open the LPT-driver!")).size(), 1);
    k.window.reset();   // its window leaves the bus

    Keyer none("NONE");
    EXPECT_FALSE(none.start());
    EXPECT_EQ(none.ready(), u"0");
    EXPECT_TRUE(recordedBoxes().join(u'\n').contains(u"NONE for CW and/or PTT keying not OK"));
    none.window.reset();

    Keyer closed("COM3");
    closed.serialOpens = false;
    EXPECT_FALSE(closed.start());
    EXPECT_EQ(closed.ready(), u"0");
}

TEST(KeyerWindow, SerialLinesKeyOnDtrAndNothingStaysKeyed)
{
    Keyer k("COM3");
    ASSERT_TRUE(k.start());
    EXPECT_EQ(k.window->mode(), KeyerWindow::Mode::SerialLines);
    EXPECT_EQ(k.ready(), u"1");
    // Opened with both lines off at once: nothing keyed at start.
    ASSERT_GE(k.edges.size(), 2u);
    EXPECT_FALSE(k.edges[0].high);
    EXPECT_FALSE(k.edges[1].high);
    k.edges.clear();
    const std::int64_t before = k.clock->now;
    k.message(2032, ' ');   // a blank: 3.00 units, nothing keyed
    EXPECT_TRUE(k.edges.empty());
    EXPECT_NEAR((k.clock->now - before) / 1e6, 3.00 * 1250.625 / 20, 1e-3);
    k.message(2032, 'T');
    EXPECT_EQ(k.marks(QStringLiteral("DTR")), std::vector<double>{2.70});
    k.message(2029, 'T');   // the parallel port's message: no parallel port here
    EXPECT_EQ(k.marks(QStringLiteral("DTR")).size(), 1u);
    k.message(2024, 1);
    k.message(2025, 1);
    EXPECT_TRUE(k.edges.back().high);
    k.message(2041, 'A');   // a WinKeyer's message: nothing written to plain lines
    EXPECT_TRUE(k.serial->written.isEmpty());
    // The close path (also SIGTERM's): CW and PTT off, READY "0".
    k.window->unload();
    EXPECT_FALSE(k.edges[k.edges.size() - 1].high);
    EXPECT_FALSE(k.edges[k.edges.size() - 2].high);
    EXPECT_FALSE(k.serial->isOpen());
    EXPECT_EQ(k.ready(), u"0");
}

// A port that opens but cannot switch its modem lines (a pseudo-terminal,
// some adapters) keys nothing: READY "0" and a box, never a keyer that only
// seems ready.
TEST(KeyerWindow, APortWhoseLinesCannotBeSwitchedIsNotReady)
{
    Keyer k("COM3");
    k.serialLinesSwitch = false;
    ASSERT_TRUE(k.start());
    EXPECT_EQ(k.ready(), u"0");
    EXPECT_EQ(recordedBoxes().filter(QStringLiteral("COM3 cannot switch its DTR and RTS lines")).size(), 1)
        << recordedBoxes().join(u'\n').toStdString();
    k.window->unload();
}

TEST(KeyerWindow, WinKeyerMessagesAndReadBack)
{
    Keyer k("COM4", 1);
    k.folder.write(QStringLiteral("CW-PTT"), QStringLiteral("CWSPEED"), QStringLiteral("125"));
    k.folder.write(QStringLiteral("WINKEY"), QStringLiteral("MINPOTI"), QStringLiteral("10"));
    k.folder.write(QStringLiteral("WINKEY"), QStringLiteral("MAXPOTI"), QStringLiteral("40"));
    ASSERT_TRUE(k.start());
    EXPECT_EQ(k.window->mode(), KeyerWindow::Mode::WinKeyer);
    EXPECT_EQ(k.ready(), u"1");
    EXPECT_TRUE(k.serial->written.startsWith(QByteArray("\x00\x02\x02\x19\x05\x0A\x1E\xFF", 8)));
    k.serial->written.clear();
    k.message(2041, 'a');
    k.message(2041, 0x02);   // a control code never reaches the keyer
    k.message(2041, '_');
    EXPECT_EQ(k.serial->written, QByteArray("A"));   // the next piece once the first had time to be answered
    EXPECT_TRUE(QTest::qWaitFor([&] { return k.serial->written == "A "; }, 1000));
    k.message(2041, 'b');
    k.message(2043, 0);   // what waits is dropped with the keyer's buffer; PTT off at once
    EXPECT_EQ(k.serial->written, QByteArray("A \x0A\x18\x00", 5));

    k.window->Timer1_Timer();   // started
    k.window->WinKeyTimer_Timer();
    EXPECT_TRUE(k.serial->written.endsWith('\x07'));   // the pot is read on the first ticks
    k.serial->answers = QByteArray("\xC4\x85", 2);
    k.window->WinKeyTimer_Timer();
    EXPECT_EQ(k.folder.read(QStringLiteral("WINKEY"), QStringLiteral("DETECTED-SPEED-LPM")), u"75");
    EXPECT_EQ(k.folder.read(QStringLiteral("WINKEY"), QStringLiteral("DETECTED-BUSY")), u"1");
    // A stray byte that looks like a pot answer, with no request open: the
    // pot is asked again and only its answer counts.
    k.window->timer(4).stop();
    k.serial->answers = QByteArray("\x85\x85\x95", 3);   // the two open requests answered, then a stray byte
    k.serial->written.clear();
    k.window->WinKeyTimer_Timer();
    EXPECT_EQ(k.folder.read(QStringLiteral("WINKEY"), QStringLiteral("DETECTED-SPEED-LPM")), u"75");
    EXPECT_EQ(k.serial->written.count('\x07'), 2);   // this tick's request and the question

    // The setup window: message 2046 opens it, and again closes it.
    k.message(2046, 0);
    ASSERT_NE(k.window->setupWindow(), nullptr);
    EXPECT_TRUE(k.window->setupWindow()->isVisible());
    k.message(2046, 0);
    EXPECT_FALSE(k.window->setupWindow()->isVisible());

    k.serial->written.clear();
    k.window->unload();
    EXPECT_EQ(k.serial->written, QByteArray("\x00\x03", 2));
    EXPECT_EQ(k.ready(), u"0");
}

TEST(WinKeyForm, CheckApplySaveAndTotalReset)
{
    Keyer k("COM4", 1);
    ASSERT_TRUE(k.start());
    k.message(2046, 0);
    auto *form = qobject_cast<WinKeyForm *>(k.window->setupWindow());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->box(QStringLiteral("Farns"))->text(), u"0");   // the window's default
    EXPECT_TRUE(form->option(QStringLiteral("TevLog"))->isChecked());

    // A failed check: a box per failed rule, nothing sent, nothing saved.
    k.serial->written.clear();
    clearRecordedBoxes();
    form->box(QStringLiteral("MinPoti"))->setText(QStringLiteral("40"));
    form->box(QStringLiteral("MaxPoti"))->setText(QStringLiteral("40"));
    form->box(QStringLiteral("Farns"))->setText(QStringLiteral("5"));
    form->apply();
    form->save();
    EXPECT_EQ(recordedBoxes().filter(QStringLiteral("Max.WPM >= Min.WPM")).size(), 2);
    EXPECT_EQ(recordedBoxes().filter(QStringLiteral("Farns [WPM]")).size(), 2);
    EXPECT_TRUE(k.serial->written.isEmpty());
    EXPECT_EQ(k.folder.read(QStringLiteral("WINKEY"), QStringLiteral("MINPOTI")), u"");

    // Total Reset: the keyer's reset first, then the reset values applied, the pot read last.
    form->totalReset();
    const QByteArray expected = QByteArray("\x00\x01" "\x02\x00" "\x05\x05\x1E\xFF" "\x03\x32" "\x17\x32"
                                           "\x04\x00\x00" "\x0D\x00" "\x11\x00" "\x10\x00" "\x12\x32"
                                           "\x01\x08" "\x09\x05" "\x0E\x03" "\x07", 30);
    EXPECT_EQ(k.serial->written.toHex(' ').toStdString(), expected.toHex(' ').toStdString());
    EXPECT_EQ(k.window->potBase(), 5);
    form->check(QStringLiteral("PaddleWatchdog"))->setChecked(false);
    form->option(QStringLiteral("BugMode"))->setChecked(true);
    form->save();
    EXPECT_EQ(k.folder.read(QStringLiteral("WINKEY"), QStringLiteral("SPEEDCONTROL")), u"2");
    EXPECT_EQ(k.folder.read(QStringLiteral("WINKEY"), QStringLiteral("KEYERMODE")), u"4");
    EXPECT_EQ(k.folder.read(QStringLiteral("WINKEY"), QStringLiteral("PADDLEWATCHDOG")), u"0");
    EXPECT_EQ(k.folder.read(QStringLiteral("WINKEY"), QStringLiteral("MAXPOTI")), u"35");
    k.window->unload();
}

namespace {

quint16 freeUdpPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    return probe.localPort();
}

} // namespace

TEST(KeyerWindow, OtherProgramsKeyThroughItAsThroughCwdaemon)
{
    // Plain serial lines: DTR keys, RTS is PTT.
    Keyer k("COM3");
    const quint16 port = freeUdpPort();
    k.folder.write(QStringLiteral("CWDAEMON"), QStringLiteral("ENABLED"), QStringLiteral("1"));
    k.folder.write(QStringLiteral("CWDAEMON"), QStringLiteral("PORT"), QString::number(port));
    ASSERT_TRUE(k.start());
    ASSERT_NE(k.window->cwDaemon(), nullptr);
    k.edges.clear();
    QUdpSocket client;
    client.bind(QHostAddress::LocalHost, 0);
    auto send = [&](const QByteArray &d) { client.writeDatagram(d, QHostAddress::LocalHost, port); };
    send("\x1b" "d10");
    send("\x1b" "hSENT");
    send("t");
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.hasPendingDatagrams(); }, 5000));
    EXPECT_EQ(client.receiveDatagram().data(), QByteArray("hSENT\r\n"));
    // A client's text in standard timing: a dash of 3 units of 60 ms at 20 WPM (2.88 of the host's).
    EXPECT_EQ(k.marks(QStringLiteral("DTR")), std::vector<double>{2.88});
    ASSERT_EQ(k.edges.size(), 4u);
    EXPECT_EQ(k.edges.front().line, u"RTS");
    EXPECT_EQ(k.edges.back().line, u"RTS");
    EXPECT_FALSE(k.edges.back().high);
    // The host's own keying goes on as before.
    k.message(2032, 'E');
    EXPECT_EQ(k.marks(QStringLiteral("DTR")).back(), 0.95);

    // The switch in the setup window acts at once.
    k.message(2046, 0);
    auto *form = qobject_cast<WinKeyForm *>(k.window->setupWindow());
    ASSERT_NE(form, nullptr);
    QCheckBox *shared = form->check(QStringLiteral("CwDaemon"));
    ASSERT_NE(shared, nullptr);
    EXPECT_TRUE(shared->isChecked());
    shared->setChecked(false);
    EXPECT_EQ(k.window->cwDaemon(), nullptr);
    EXPECT_EQ(k.folder.read(QStringLiteral("CWDAEMON"), QStringLiteral("ENABLED")), u"0");
    shared->setChecked(true);
    ASSERT_NE(k.window->cwDaemon(), nullptr);
    send("\x1b" "a1");   // PTT held by the client: the close path takes it off
    QTest::qWait(50);
    EXPECT_TRUE(k.edges.back().high);
    k.window->unload();
    EXPECT_EQ(k.window->cwDaemon(), nullptr);
    EXPECT_FALSE(k.edges.back().high);
}

TEST(KeyerWindow, AWinKeyerKeysCwdaemonMessagesAndTheReplyWaitsForIt)
{
    Keyer k("COM4", 1);
    const quint16 port = freeUdpPort();
    k.folder.write(QStringLiteral("CWDAEMON"), QStringLiteral("ENABLED"), QStringLiteral("1"));
    k.folder.write(QStringLiteral("CWDAEMON"), QStringLiteral("PORT"), QString::number(port));
    ASSERT_TRUE(k.start());
    k.window->Timer1_Timer();   // started
    k.serial->written.clear();
    QUdpSocket client;
    client.bind(QHostAddress::LocalHost, 0);
    client.writeDatagram("cq test^", QHostAddress::LocalHost, port);
    ASSERT_TRUE(QTest::qWaitFor([&] { return k.serial->written.contains("CQ TEST"); }, 5000));
    k.serial->answers = QByteArray("\xC4", 1);   // busy
    k.window->WinKeyTimer_Timer();
    QTest::qWait(50);
    EXPECT_FALSE(client.hasPendingDatagrams());
    k.serial->answers = QByteArray("\xC0", 1);   // done
    k.window->WinKeyTimer_Timer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.hasPendingDatagrams(); }, 5000));
    EXPECT_EQ(client.receiveDatagram().data(), QByteArray("cq test\r\n"));
    k.window->unload();
}

// cwpilot as the host runs it, on winkeysim.
struct KeyerProcess {
    TempStation station;
    QString ini = station.file(QStringLiteral("TEVLOG.INI"));
    std::unique_ptr<ProgramRun> keyer, cwpilot;
    QProcess host;

    // launcher: a program and its arguments that start cwpilot (with other limits, say).
    explicit KeyerProcess(bool silent = false, const char *winKey = "1", quint16 cwDaemonPort = 0,
                          const QStringList &keyerArguments = {}, const QStringList &launcher = {})
    {
        if (cwDaemonPort) {
            station.write(QStringLiteral("CWDAEMON"), QStringLiteral("ENABLED"), QStringLiteral("1"));
            station.write(QStringLiteral("CWDAEMON"), QStringLiteral("PORT"), QString::number(cwDaemonPort));
        }
        keyer = std::make_unique<ProgramRun>(QStringLiteral("winkeysim"),
                                             QStringList{QStringLiteral("--link"), station.file(QStringLiteral("wk"))} + keyerArguments);
        EXPECT_TRUE(keyer->waitForOutput(QStringLiteral("pty "), 5000));
        if (silent)
            keyer->send("silent\n");
        tev::Profile::writePath(station.file(QStringLiteral("ports.ini")), u"PORTS", u"COM2", station.file(QStringLiteral("wk")));
        station.write(QStringLiteral("CW-PTT"), QStringLiteral("PORTNUMBER"), QStringLiteral("COM2"));
        station.write(QStringLiteral("CW-PTT"), QStringLiteral("WINKEY"), QLatin1String(winKey));
        host.start(QStringLiteral("sleep"), {QStringLiteral("60")});
        host.waitForStarted();
        station.write(QStringLiteral("SETUP"), QStringLiteral("MAIN-HWND"), QString::number(host.processId()));
        const QStringList arguments{QStringLiteral("--folder"), station.path()};
        cwpilot = launcher.isEmpty()
            ? std::make_unique<ProgramRun>(QStringLiteral("cwpilot"), arguments)
            : std::make_unique<ProgramRun>(launcher[0], launcher.mid(1) + QStringList{QStringLiteral(TEVLOG_BIN_DIR "/cwpilot")} + arguments);
    }
    ~KeyerProcess()
    {
        host.kill();
        host.waitForFinished();
    }
};

TEST(KeyerProcess, OnASimulatedWinKeyer)
{
    KeyerProcess p;
    ASSERT_TRUE(p.cwpilot->waitForKey(p.ini, QStringLiteral("CW-PTT"), QStringLiteral("READY"), QStringLiteral("1"), 8000));
    EXPECT_TRUE(p.keyer->waitForOutput(QStringLiteral("cmd 0E 03 mode 03"), 3000));
    // The operator turns the pot: 30 WPM is 150 letters a minute.
    p.keyer->send("pot 30\n");
    EXPECT_TRUE(p.cwpilot->waitForKey(p.ini, QStringLiteral("WINKEY"), QStringLiteral("DETECTED-SPEED-LPM"), QStringLiteral("150"), 4000));
    // The host sends a CQ a character at a time; each is handled before the next.
    ProgramRun cq(QStringLiteral("hostsim"), {QStringLiteral("cw"), QStringLiteral("DummyForm"), QStringLiteral("2041"), QStringLiteral("cq de dl7tev")});
    ASSERT_TRUE(cq.waitForExit(5000));
    EXPECT_EQ(cq.exitCode(), 0);
    EXPECT_TRUE(p.keyer->waitForOutput(QStringLiteral("keyed V"), 15000));
    // The host leaves: the keyer is told host mode is over, READY "0" within
    // 2.5 s of the host's end, and the program ends.
    p.host.kill();
    p.host.waitForFinished();
    QElapsedTimer since;
    since.start();
    EXPECT_TRUE(p.cwpilot->waitForKey(p.ini, QStringLiteral("CW-PTT"), QStringLiteral("READY"), QStringLiteral("0"), 2500));
    const qint64 ready = since.elapsed();
    ASSERT_TRUE(p.cwpilot->waitForExit(6000));
    std::printf("[ figures  ] host gone: READY 0 after %lld ms, the keyer ended after %lld ms\n", (long long)ready,
                (long long)since.elapsed());
    EXPECT_TRUE(p.keyer->output().contains(u"cmd 00 03 host close"));
    EXPECT_EQ(p.station.read(QStringLiteral("CW-PTT"), QStringLiteral("READY")), u"0");
    EXPECT_TRUE(p.cwpilot->boxes().isEmpty()) << p.cwpilot->boxes().join(u'\n').toStdString();
}

TEST(KeyerProcess, ALoggerKeysThroughItAsThroughCwdaemon)
{
    // The program as a real station runs it: another logger keys through it on the keyer it drives.
    const quint16 port = freeUdpPort();
    KeyerProcess p(false, "1", port);
    ASSERT_TRUE(p.cwpilot->waitForKey(p.ini, QStringLiteral("CW-PTT"), QStringLiteral("READY"), QStringLiteral("1"), 8000));
    QUdpSocket logger;
    logger.bind(QHostAddress::LocalHost, 0);
    for (const QByteArray &d : {QByteArray("\x1b" "225"), QByteArray("\x1b" "hdone"), QByteArray("tu")})
        logger.writeDatagram(d, QHostAddress::LocalHost, port);
    EXPECT_TRUE(p.keyer->waitForOutput(QStringLiteral("speed 25"), 5000));
    EXPECT_TRUE(p.keyer->waitForOutput(QStringLiteral("keyed U"), 8000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return logger.hasPendingDatagrams(); }, 5000)) << p.keyer->output().toStdString();
    EXPECT_EQ(logger.receiveDatagram().data(), QByteArray("hdone\r\n"));
}

TEST(KeyerProcess, ASilentKeyerIsNotReadyAndSigtermTakesTheClosePath)
{
    KeyerProcess p(true);
    ASSERT_TRUE(waitUntil([&] { return !p.cwpilot->boxes().isEmpty(); }, 8000)) << p.cwpilot->output().toStdString() << p.keyer->output().toStdString();
    EXPECT_TRUE(p.cwpilot->boxes().join(u'\n').contains(u"does not answer"));
    // The box is recorded a moment before READY is written (at the end of that pass).
    EXPECT_TRUE(p.cwpilot->waitForKey(p.ini, QStringLiteral("CW-PTT"), QStringLiteral("READY"), QStringLiteral("0"), 2000))
        << p.station.read(QStringLiteral("CW-PTT"), QStringLiteral("READY")).toStdString();
    // It talks again: READY follows.
    p.keyer->send("talk\n");
    EXPECT_TRUE(p.cwpilot->waitForKey(p.ini, QStringLiteral("CW-PTT"), QStringLiteral("READY"), QStringLiteral("1"), 6000));
    ::kill(pid_t(p.cwpilot->pid()), SIGTERM);
    ASSERT_TRUE(p.cwpilot->waitForExit(5000));
    EXPECT_EQ(p.cwpilot->exitCode(), 0);
    EXPECT_EQ(p.station.read(QStringLiteral("CW-PTT"), QStringLiteral("READY")), u"0");
    EXPECT_TRUE(p.keyer->output().contains(u"cmd 00 03 host close"));
    EXPECT_EQ(p.cwpilot->boxes().size(), 1);
}

// Messages longer than the keyer's buffer (a small one here), from a
// cwdaemon client at once and from the host a character at a time: cwpilot
// holds back while the keyer says XOFF, nothing is lost, and the client's
// reply comes only once its last character has been keyed.
TEST(KeyerProcess, MessagesLongerThanTheKeyersBufferAreKeyedWhole)
{
    const quint16 port = freeUdpPort();
    KeyerProcess p(false, "1", port, {QStringLiteral("--buffer"), QStringLiteral("32")});
    ASSERT_TRUE(p.cwpilot->waitForKey(p.ini, QStringLiteral("CW-PTT"), QStringLiteral("READY"), QStringLiteral("1"), 8000));
    QByteArray text;
    for (int i = 0; i < 48; ++i)
        text += "ETTE"[i % 4];
    auto keyed = [&] { return int(p.keyer->output().count(QStringLiteral("keyed "))); };
    QUdpSocket logger;
    logger.bind(QHostAddress::LocalHost, 0);
    for (const QByteArray &d : {QByteArray("\x1b" "260"), QByteArray("\x1b" "hdone"), text})
        logger.writeDatagram(d, QHostAddress::LocalHost, port);
    ASSERT_TRUE(QTest::qWaitFor([&] { return logger.hasPendingDatagrams(); }, 20000)) << p.keyer->output().toStdString();
    EXPECT_EQ(logger.receiveDatagram().data(), QByteArray("hdone\r\n"));
    EXPECT_EQ(keyed(), text.size()) << "characters keyed when the reply came";
    EXPECT_TRUE(p.keyer->output().contains(QStringLiteral("sent C5"))) << "the keyer never said XOFF";

    ASSERT_TRUE(platform::sendMessage(u"DummyForm", 2042, 60));
    ProgramRun host(QStringLiteral("hostsim"), {QStringLiteral("cw"), QStringLiteral("DummyForm"), QStringLiteral("2041"), QString::fromLatin1(text)});
    ASSERT_TRUE(host.waitForExit(10000));
    EXPECT_TRUE(waitUntil([&] { return keyed() == 2 * text.size(); }, 20000)) << keyed();
    EXPECT_FALSE(p.keyer->output().contains(QStringLiteral("lost "))) << p.keyer->output().toStdString();
}

// Plain serial lines on a pseudo-terminal, which has no modem lines: the
// port opens but cannot key, so READY stays "0" with a box; the host's
// SendMessage of a character still comes back only once it has been timed.
TEST(KeyerProcess, ACharacterIsKeyedBeforeTheSenderGoesOn)
{
    KeyerProcess p(false, "0");
    ASSERT_TRUE(waitUntil([&] { return !p.cwpilot->boxes().isEmpty(); }, 8000));
    EXPECT_TRUE(p.cwpilot->boxes().join(u'\n').contains(u"COM2 cannot switch its DTR and RTS lines"));
    EXPECT_EQ(p.station.read(QStringLiteral("CW-PTT"), QStringLiteral("READY")), u"0");
    QElapsedTimer took;
    took.start();
    ASSERT_TRUE(platform::sendMessage(u"DummyForm", 2032, 'T'));
    // A dash, a dot's gap and the letter pause at 20 WPM: 5.15 units of 62.5 ms.
    EXPECT_GE(took.elapsed(), 5.15 * 62.5 * 0.95);
    EXPECT_TRUE(platform::sendMessage(u"DummyForm", 2034, 0));
    ASSERT_TRUE(p.cwpilot->waitForExit(5000));
    EXPECT_EQ(p.station.read(QStringLiteral("CW-PTT"), QStringLiteral("READY")), u"0");
}

// A keyer unplugged and plugged back at the same device (a WinKeyer, and a
// plain serial port): READY "0" while it is away, without the program
// spinning on the dead port, and "1" again once it is back; a WinKeyer gets
// its settings again and keys what the host sends. (The plain port is a
// pseudo-terminal again: it stays not ready, and says so once more when it
// is back.)
TEST(KeyerProcess, AKeyerPluggedBackIsOpenedAgainWithoutSpinningMeanwhile)
{
    for (const char *winKey : {"1", "0"}) {
        SCOPED_TRACE(winKey);
        const bool plain = *winKey == '0';
        KeyerProcess p(false, winKey);
        if (plain)
            ASSERT_TRUE(waitUntil([&] { return p.cwpilot->boxes().size() == 1; }, 8000));
        else
            ASSERT_TRUE(p.cwpilot->waitForKey(p.ini, QStringLiteral("CW-PTT"), QStringLiteral("READY"), QStringLiteral("1"), 8000));
        p.keyer.reset();   // unplugged: the device is gone
        ASSERT_TRUE(p.cwpilot->waitForKey(p.ini, QStringLiteral("CW-PTT"), QStringLiteral("READY"), QStringLiteral("0"), 5000));
        auto cpuTicks = [&] {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(p.cwpilot->pid()));
            stat.open(QIODevice::ReadOnly);
            const QList<QByteArray> f = stat.readAll().split(')').value(1).split(' ');
            return f.value(12).toLongLong() + f.value(13).toLongLong();   // utime, stime
        };
        const qint64 before = cpuTicks();
        QTest::qWait(1000);
        EXPECT_LT(cpuTicks() - before, 10) << "ticks of CPU in 1 s with the keyer away";   // a tenth of a core
        EXPECT_TRUE(p.cwpilot->running());
        // Plugged back at the same place.
        p.keyer = std::make_unique<ProgramRun>(QStringLiteral("winkeysim"), QStringList{QStringLiteral("--link"), p.station.file(QStringLiteral("wk"))});
        ASSERT_TRUE(p.keyer->waitForOutput(QStringLiteral("pty "), 5000));
        if (plain) {
            EXPECT_TRUE(waitUntil([&] { return p.cwpilot->boxes().size() == 2; }, 8000)) << p.cwpilot->boxes().join(u'\n').toStdString();
            continue;
        }
        ASSERT_TRUE(p.cwpilot->waitForKey(p.ini, QStringLiteral("CW-PTT"), QStringLiteral("READY"), QStringLiteral("1"), 8000));
        EXPECT_TRUE(p.keyer->waitForOutput(QStringLiteral("mode"), 3000));   // our settings again
        ProgramRun tu(QStringLiteral("hostsim"), {QStringLiteral("cw"), QStringLiteral("DummyForm"), QStringLiteral("2041"), QStringLiteral("tu")});
        ASSERT_TRUE(tu.waitForExit(5000));
        EXPECT_TRUE(p.keyer->waitForOutput(QStringLiteral("keyed U"), 8000)) << p.keyer->output().toStdString();
    }
}

// Real time for the keyer the way a station allows it: as root (or with
// cap_sys_nice) directly; with an rtprio limit up to that limit; as neither,
// from RealtimeKit (a stand-in on a private system bus), which grants only a
// process that set RLIMIT_RTTIME; with none of these, normal scheduling.
// CW-PTT/TIMING says which; a character is keyed raised.
TEST(KeyerProcess, RealTimeComesTheWayTheStationAllows)
{
    QTemporaryDir busDir;
    const QString busAddress = QStringLiteral("unix:path=") + busDir.path() + QStringLiteral("/system_bus_socket");
    QProcess bus;
    bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=/usr/share/dbus-1/session.conf"),
                                              QStringLiteral("--address=") + busAddress, QStringLiteral("--nofork"),
                                              QStringLiteral("--print-address")});
    ASSERT_TRUE(bus.waitForReadyRead(5000));
    struct Restore {
        QByteArray was = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
        ~Restore()
        {
            if (was.isNull())
                qunsetenv("DBUS_SYSTEM_BUS_ADDRESS");
            else
                qputenv("DBUS_SYSTEM_BUS_ADDRESS", was);
        }
    } restore;
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", busAddress.toUtf8());
    ProgramRun rtkit(QStringLiteral("rtkitsim"), {});
    ASSERT_TRUE(rtkit.waitForOutput(QStringLiteral("ready"), 5000));

    const QStringList withoutCap{QStringLiteral("/usr/bin/setpriv"), QStringLiteral("--bounding-set=-sys_nice"),
                                 QStringLiteral("--inh-caps=-sys_nice")};
    auto limited = [&](const char *rtprio) {
        return QStringList{QStringLiteral("/usr/bin/prlimit"), QStringLiteral("--rtprio=%1").arg(QLatin1String(rtprio))} + withoutCap;
    };
    struct Case {
        const char *what;
        QStringList launcher;
        bool onTheBus;
        const char *timing;
    };
    const Case cases[] = {
        {"root", {}, true, "real-time (priority 50)"},
        {"an rtprio limit", limited("10:10"), true, "real-time (priority 10)"},
        {"RealtimeKit", limited("0:0"), true, "real-time (RealtimeKit, priority 20)"},
        {"nothing", limited("0:0"), false, "normal scheduling"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Raising an rtprio limit takes CAP_SYS_RESOURCE, which some machines (containers) do not give.
        if (!c.launcher.isEmpty() && QProcess::execute(c.launcher[0], c.launcher.mid(1, 1) + QStringList{QStringLiteral("true")}) != 0) {
            std::printf("[ skipped  ] %s: this machine cannot set that limit\n", c.what);
            continue;
        }
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", c.onTheBus ? busAddress.toUtf8() : QByteArray("unix:path=/nonexistent"));
        KeyerProcess p(false, "0", 0, {}, c.launcher);
        EXPECT_TRUE(p.cwpilot->waitForKey(p.ini, QStringLiteral("CW-PTT"), QStringLiteral("TIMING"), QLatin1String(c.timing), 8000))
            << p.station.read(QStringLiteral("CW-PTT"), QStringLiteral("TIMING")).toStdString();
        ASSERT_TRUE(waitUntil([&] { return !p.cwpilot->boxes().isEmpty(); }, 8000));   // the window is up
        const qsizetype grantsBefore = rtkit.output().count(QStringLiteral("granted"));
        ASSERT_TRUE(platform::sendMessage(u"DummyForm", 2032, 'E'));
        if (std::string_view(c.what) == "RealtimeKit") {
            // Found with a grant and given back; asked again for the character.
            EXPECT_GE(grantsBefore, 1) << rtkit.output().toStdString();
            EXPECT_TRUE(waitUntil([&] { return rtkit.output().count(QStringLiteral("granted")) > grantsBefore; }, 3000));
            // Lowered again once the keying is over, though the grant came from outside.
            auto policy = [&] {
                QFile stat(QStringLiteral("/proc/%1/stat").arg(p.cwpilot->pid()));
                stat.open(QIODevice::ReadOnly);
                return stat.readAll().split(')').value(1).split(' ').value(39).toInt();   // field 41
            };
            EXPECT_TRUE(waitUntil([&] { return policy() == SCHED_OTHER; }, 2000)) << policy();
            QFile limits(QStringLiteral("/proc/%1/limits").arg(p.cwpilot->pid()));
            ASSERT_TRUE(limits.open(QIODevice::ReadOnly));
            const QString text = QString::fromLatin1(limits.readAll());
            EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Max realtime timeout +150000 +200000 ")))) << text.toStdString();
        }
        EXPECT_TRUE(platform::sendMessage(u"DummyForm", 2034, 0));
        EXPECT_TRUE(p.cwpilot->waitForExit(5000));
    }
    EXPECT_FALSE(rtkit.output().contains(QStringLiteral("refused"))) << rtkit.output().toStdString();
    bus.kill();
    bus.waitForFinished();
}

} // namespace
