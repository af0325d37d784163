// The keyer's rules without a port: Morse patterns, the timing of "PARIS "
// on a virtual clock in units, the paddle, the parallel port's pins and
// registers, and the WinKeyer's bytes.
#include "cwpilot/keying/morse.h"
#include "cwpilot/keying/winkeyer.h"
#include "cwpilot/lines/cwsender.h"
#include "cwpilot/lines/parallelport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tev;
using namespace tev::keying;

namespace {

// Time stands still until a wait moves it to its deadline.
class VirtualClock final : public KeyClock {
public:
    std::int64_t now = 1'000'000'000;
    std::int64_t nowNs() override { return now; }
    void waitUntil(std::int64_t deadline) override { now = std::max(now, deadline); }
};

// The key's edges: (down, time).
struct Recorder {
    std::vector<std::pair<bool, std::int64_t>> edges;
    VirtualClock &clock;
    CwSender::Key key()
    {
        return [this](bool down) { edges.emplace_back(down, clock.now); };
    }
};

// The marks and spaces between the edges, in units (rounded to 0.01).
std::vector<double> durations(const Recorder &r, double unitMs, std::int64_t end)
{
    std::vector<double> d;
    for (std::size_t i = 0; i < r.edges.size(); ++i) {
        const std::int64_t next = i + 1 < r.edges.size() ? r.edges[i + 1].second : end;
        d.push_back(std::round((next - r.edges[i].second) / (unitMs * 1e4)) / 100);
    }
    return d;
}

TEST(Morse, Patterns)
{
    struct Case {
        char16_t c;
        const char *pattern;
    };
    const Case cases[] = {{u'e', ".%"},         {u'E', ".%"},       {u'#', ""},        {u' ', " "},
                          {u'_', " "},          {u'\u00e4', ".-.-%"}, {u'\u00d6', "---.%"}, {u'\u00fc', "..--%"},
                          {u'~', "..--..%"},    {u'?', "..--..%"},  {u'[', "...-.-%"}, {u'0', "-----%"},
                          {u'\n', ""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.c));
        EXPECT_EQ(Morse_Pattern(QChar(c.c)), QLatin1String(c.pattern));
    }
}

TEST(MorseTiming, ParisInUnitsAtEverySpeed)
{
    for (int cwSpeed : {100, 200, 300}) {   // 20, 40 and 60 WPM
        SCOPED_TRACE(cwSpeed);
        VirtualClock clock;
        Recorder rec{{}, clock};
        CwSender sender(clock);
        const CwTiming t = CwTiming::fromKeys(95, 270, 150, 300, cwSpeed);
        EXPECT_DOUBLE_EQ(t.unitMs(), 1250.625 / (cwSpeed / 5.0));
        const std::int64_t start = clock.now;
        for (QChar c : QStringLiteral("PARIS "))
            sender.sendCharacter(c, t, rec.key());
        // P: .--.   A: .-   R: .-.   I: ..   S: ...   then a word space: 0.95 on/off, 2.70 dash,
        // element gaps 0.95, letter gaps 0.95 + 1.50, the blank 3.00 more.
        const std::vector<double> expected{
            0.95, 0.95, 2.70, 0.95, 2.70, 0.95, 0.95, 2.45,   // P
            0.95, 0.95, 2.70, 2.45,                           // A
            0.95, 0.95, 2.70, 0.95, 0.95, 2.45,               // R
            0.95, 0.95, 0.95, 2.45,                           // I
            0.95, 0.95, 0.95, 0.95, 0.95, 5.45,               // S and the blank
        };
        EXPECT_EQ(durations(rec, t.unitMs(), clock.now), expected);
        // Edges alternate, starting with the key down; the whole word: 44.1 units, no drift.
        for (std::size_t i = 0; i < rec.edges.size(); ++i)
            EXPECT_EQ(rec.edges[i].first, i % 2 == 0);
        EXPECT_NEAR((clock.now - start) / 1e6, 44.1 * t.unitMs(), 1e-5 * 28);
    }
}

TEST(MorseTiming, ABlankWaitsWithoutKeyingAndUnknownCharactersCostNothing)
{
    VirtualClock clock;
    Recorder rec{{}, clock};
    CwSender sender(clock);
    const CwTiming t = CwTiming::fromKeys(95, 270, 150, 300, 100);
    EXPECT_NEAR(t.unitMs(), 62.53, 0.01);   // 20 WPM
    const std::int64_t start = clock.now;
    sender.sendCharacter(u' ', t, rec.key());
    EXPECT_TRUE(rec.edges.empty());
    EXPECT_NEAR((clock.now - start) / 1e6, 3.00 * t.unitMs(), 1e-3);
    const std::int64_t before = clock.now;
    sender.sendCharacter(u'#', t, rec.key());
    EXPECT_EQ(clock.now, before);
    // After a pause the next character starts from now, not from the last deadline.
    clock.now += 5'000'000'000;
    const std::int64_t later = clock.now;
    sender.sendCharacter(u'E', t, rec.key());
    ASSERT_EQ(rec.edges.size(), 2u);
    EXPECT_EQ(rec.edges[0].second, later);
    EXPECT_NEAR((rec.edges[1].second - later) / 1e6, 0.95 * t.unitMs(), 1e-3);   // a default dot: 59 ms
}

// A thread held up inside a character (a busy machine) does not move the
// character's later elements: they keep the plan's deadlines.
TEST(MorseTiming, AHoldUpInsideACharacterDoesNotShiftItsElements)
{
    VirtualClock clock;
    CwSender sender(clock);
    const CwTiming t = CwTiming::fromKeys(95, 270, 150, 300, 300);   // 60 WPM
    std::vector<std::int64_t> edges;
    const std::int64_t start = clock.now;
    sender.sendCharacter(u'A', t, [&](bool) {
        edges.push_back(clock.now);
        if (edges.size() == 2)
            clock.now += 3'000'000;   // held up 3 ms after the dot's end
    });
    ASSERT_EQ(edges.size(), 4u);
    const double unitNs = t.unitMs() * 1e6;
    EXPECT_NEAR(double(edges[2] - start), (0.95 + 0.95) * unitNs, 1e3);   // the dash where the plan puts it
    EXPECT_NEAR(double(edges[3] - start), (0.95 + 0.95 + 2.70) * unitNs, 1e3);
}

TEST(Paddle, IambicAlternation)
{
    EXPECT_EQ(paddleElement(false, false, false), Element::None);
    EXPECT_EQ(paddleElement(true, false, true), Element::Dot);
    EXPECT_EQ(paddleElement(false, true, false), Element::Dash);
    // Both held: dash first (nothing sent before), then dot, dash, dot ...
    bool lastWasDash = false;
    QString sent;
    for (int i = 0; i < 4; ++i) {
        const Element e = paddleElement(true, true, lastWasDash);
        sent += e == Element::Dash ? u'-' : u'.';
        lastWasDash = e == Element::Dash;
    }
    EXPECT_EQ(sent, u"-.-.");
}

// The registers of one port, as a fake.
struct FakeRegisters final : ParallelRegisters {
    quint8 data = 0, control = 0, status = 0;
    void writeData(quint8 v) override { data = v; }
    quint8 readData() override { return data; }
    void writeControl(quint8 v) override { control = v; }
    quint8 readControl() override { return control; }
    quint8 readStatus() override { return status; }
};

TEST(ParallelPort, PinsRegistersAndPorts)
{
    FakeRegisters *regs = nullptr;
    int opened = 0;
    TVicLPT lpt(1, [&](int n) {
        opened = n;
        auto r = std::make_unique<FakeRegisters>();
        regs = r.get();
        return r;
    });
    EXPECT_EQ(lpt.NumLPTs(), 1);
    lpt.setCurrentLPT(2);   // the machine has one port
    EXPECT_EQ(lpt.CurrentLPT(), 1);
    EXPECT_EQ(lpt.Active(), 0);
    lpt.setActive(1);
    ASSERT_EQ(lpt.Active(), 1);
    EXPECT_EQ(opened, 1);

    // Pins 17 (C3), 14 (C1) and 1 (C0) are inverted in the register; 16 (C2) is not.
    for (int pin : {17, 16, 14, 1}) {
        SCOPED_TRACE(pin);
        regs->control = 0x0B;   // the three inverted pins low, 16 low
        EXPECT_FALSE(lpt.Pin(pin));
        lpt.setPin(pin, true);
        EXPECT_TRUE(lpt.Pin(pin));
    }
    regs->control = 0x0B;   // C0, C1, C3 set: pins 1, 14, 17 low
    lpt.setPin(17, true);
    EXPECT_EQ(regs->control, 0x03);
    lpt.setPin(16, true);
    EXPECT_EQ(regs->control, 0x07);
    lpt.setPin(3, true);
    EXPECT_EQ(regs->data, 0x02);
    // Status: pins 12 (S5), 13 (S4), 15 (S3) read as they are; 11 (S7) inverted.
    regs->status = 0x20;
    EXPECT_TRUE(lpt.Pin(12));
    EXPECT_FALSE(lpt.Pin(13));
    EXPECT_TRUE(lpt.Pin(11));
    regs->status = 0x80 | 0x10 | 0x08;
    EXPECT_FALSE(lpt.Pin(11));
    EXPECT_TRUE(lpt.Pin(13));
    EXPECT_TRUE(lpt.Pin(15));
    lpt.setPin(12, true);   // an input: nothing written
    EXPECT_EQ(regs->status, 0x98);
    lpt.setActive(0);
    EXPECT_EQ(lpt.Active(), 0);
    EXPECT_FALSE(lpt.Pin(16));

    // A port that another program holds (or that cannot be claimed) stays inactive.
    TVicLPT busy(3, [](int) { return std::unique_ptr<ParallelRegisters>(); });
    busy.setCurrentLPT(3);
    busy.setActive(1);
    EXPECT_EQ(busy.Active(), 0);
}

QByteArray bytes(std::initializer_list<int> b)
{
    QByteArray out;
    for (int v : b)
        out.append(char(v));
    return out;
}

TEST(WinKeyer, StartSequenceAndModeBytes)
{
    winkey::Settings s;
    std::vector<QByteArray> c = winkey::settingsCommands(s, 125);
    const std::vector<QByteArray> expected{
        bytes({0x02, 0x19}), bytes({0x05, 0x05, 0x1E, 0xFF}), bytes({0x03, 50}), bytes({0x17, 50}),
        bytes({0x04, 0, 0}), bytes({0x0D, 18}), bytes({0x11, 0}), bytes({0x10, 0}), bytes({0x12, 50}),
        bytes({0x01, 8}), bytes({0x09, 0x05}), bytes({0x0E, 0x03}),
    };
    EXPECT_EQ(c, expected);
    s.minPot = 10;
    s.maxPot = 40;
    s.speedControl = 2;
    s.pttLead = 40;
    s.pttTail = 25;
    s.pin5 = 7;   // no such use: no 09 command
    c = winkey::settingsCommands(s, 125);
    EXPECT_EQ(c[0], bytes({0x02, 0x00}));
    EXPECT_EQ(c[1], bytes({0x05, 0x0A, 0x1E, 0xFF}));
    EXPECT_EQ(c[4], bytes({0x04, 40, 25}));
    EXPECT_EQ(c.size(), 11u);

    struct Mode {
        int keyerMode, watchdog, swap, autospace, contest;
        quint8 byte;
    };
    for (const Mode &m : {Mode{4, 1, 0, 1, 1, 0x33}, Mode{4, 0, 0, 1, 1, 0xB3}, Mode{4, 1, 1, 1, 1, 0x3B},
                          Mode{1, 1, 0, 0, 0, 0x10}, Mode{3, 1, 0, 0, 1, 0x21}, Mode{2, 1, 0, 1, 1, 0x03}}) {
        winkey::Settings x;
        x.keyerMode = m.keyerMode;
        x.paddleWatchdog = m.watchdog;
        x.paddleSwap = m.swap;
        x.autospace = m.autospace;
        x.contestSpacing = m.contest;
        EXPECT_EQ(winkey::modeByte(x), m.byte) << m.keyerMode;
    }
    EXPECT_EQ(winkey::pin5Byte(2), 0x06);
    EXPECT_EQ(winkey::pin5Byte(3), 0x08);
}

TEST(WinKeyer, HostMessagesAndReadBack)
{
    struct Case {
        quint32 msg;
        quint64 w;
        std::vector<QByteArray> sent;
    };
    const Case cases[] = {
        {2040, 1, {bytes({0x09, 0x00}), bytes({0x18, 0x01})}},
        {2040, 0, {bytes({0x09, 0x00}), bytes({0x18, 0x00})}},
        {2040, 5, {bytes({0x09, 0x00})}},
        {2041, 'a', {QByteArray("A")}},
        {2041, '_', {QByteArray(" ")}},
        {2041, 0x02, {}},     // a control code would be a command: never sent
        {2041, 0x1B, {}},
        {2041, 0xE4, {}},     // not a character of the keyer
        {2042, 32, {bytes({0x02, 32})}},
        {2043, 0, {bytes({0x0A}), bytes({0x18, 0x00})}},
        {2044, 4, {bytes({0x00, 0x04})}},
        {2045, 1, {bytes({0x0B, 0x01})}},
        {2045, 2, {}},
        {2046, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.msg) + " " + std::to_string(c.w));
        EXPECT_EQ(winkey::messageBytes(c.msg, c.w), c.sent);
    }
}

// The keyer's answers read against what was asked: the pot counts only in
// answer to a request and within the pot's range, every byte of a read is
// looked at, the last of each kind holds.
TEST(WinKeyer, AnswersAreReadAgainstWhatWasAsked)
{
    winkey::Answers a;
    a.wrote(bytes({0x05, 10, 30, 0xFF}));   // the pot from 10 to 40 WPM
    EXPECT_EQ(a.potBase(), 10);
    EXPECT_EQ(a.read(bytes({0xC4})).busy, true);
    EXPECT_EQ(a.read(bytes({0xC0})).busy, false);
    EXPECT_FALSE(a.read(bytes({0x17})).busy.has_value());   // the version after host open
    a.wrote(winkey::kReadPot);
    const winkey::ReadBack both = a.read(bytes({0xC4, 0x41, 0x85}));
    EXPECT_EQ(both.busy, true);
    EXPECT_EQ(both.speedLpm, 75);
    EXPECT_FALSE(both.askPot);
    EXPECT_EQ(a.read(bytes({0xC4, 0xC0})).busy, false);   // the last status holds
    EXPECT_EQ(a.read(bytes({0xC5})).xoff, true);
    EXPECT_EQ(a.read(bytes({0xC5, 0xC4})).xoff, false);

    // A pot byte nobody asked for (a stray byte, or the keyer's news of a
    // turned pot) does not count: the pot is asked, and its answer counts.
    const winkey::ReadBack stray = a.read(bytes({0x95}));
    EXPECT_FALSE(stray.speedLpm.has_value());
    EXPECT_TRUE(stray.askPot);
    a.wrote(winkey::kReadPot);
    EXPECT_EQ(a.read(bytes({0x88})).speedLpm, 90);
    // Beyond the pot's range it is no pot answer at all.
    a.wrote(winkey::kReadPot);
    const winkey::ReadBack beyond = a.read(bytes({0x80 + 31}));
    EXPECT_FALSE(beyond.speedLpm.has_value());
    EXPECT_TRUE(beyond.askPot);
    // Two requests, two answers: the last one is the news.
    a.wrote(winkey::kReadPot);
    a.wrote(winkey::kReadPot);
    const winkey::ReadBack two = a.read(bytes({0x81, 0x82}));
    EXPECT_EQ(two.speedLpm, 60);
    EXPECT_FALSE(two.askPot);
}

// Text and buffered commands wait in the outbox while XOFF holds them and
// leave in whole commands of at most a piece, each once the last one has
// crossed the line and had time to be answered; commands that act at once
// are not the outbox's.
TEST(WinKeyer, TheOutboxFollowsTheKeyersFlowControl)
{
    for (const auto &[command, buffered] : std::vector<std::pair<QByteArray, bool>>{
             {QByteArray("A"), true}, {bytes({0x18, 1}), true}, {bytes({0x1B, 'A', 'R'}), true},
             {bytes({0x1C, 30}), true}, {bytes({0x0A}), false}, {bytes({0x02, 30}), false},
             {bytes({0x07}), false}, {bytes({0x00, 0x03}), false}, {QByteArray(), false}})
        EXPECT_EQ(winkey::isBuffered(command), buffered) << command.toHex().toStdString();

    winkey::Outbox box;
    EXPECT_FALSE(box.dueAtMs().has_value());
    for (char c : QByteArray("CQ TEST"))
        box.add(QByteArray(1, c));
    box.add(bytes({0x1B, 'A', 'R'}));   // a merged letter never split between pieces
    box.add(QByteArray("K"));
    const QByteArray first = box.next(1000);
    EXPECT_EQ(first, QByteArray("CQ TEST"));
    EXPECT_TRUE(box.next(1000).isEmpty());   // the first piece is still on its way
    const std::int64_t due = *box.dueAtMs();
    EXPECT_GE(due, 1000 + std::int64_t(7 * winkey::Outbox::kByteMs));
    EXPECT_TRUE(box.next(due - 1).isEmpty());
    box.setXoff(true);   // the keyer's buffer is nearly full
    EXPECT_TRUE(box.held());
    EXPECT_FALSE(box.dueAtMs().has_value());
    EXPECT_TRUE(box.next(due + 10'000).isEmpty());
    box.setXoff(false);
    EXPECT_EQ(box.next(due + 10'000), bytes({0x1B, 'A', 'R', 'K'}));
    EXPECT_TRUE(box.empty());
    EXPECT_FALSE(box.held());
}

TEST(WinKeyer, SetupCheck)
{
    auto texts = [](const char *min, const char *max, const char *farns) {
        return winkey::SetupTexts{QLatin1String(min), QLatin1String(max), "50", "50", "0", "0", QLatin1String(farns),
                                  "0", "0", "50", "8"};
    };
    EXPECT_EQ(winkey::Eingabewerte_Pruefen(texts("40", "40", "0")), std::vector<QString>{"Max.WPM >= Min.WPM"});
    EXPECT_TRUE(winkey::Eingabewerte_Pruefen(texts("1", "3", "0")).empty());
    EXPECT_EQ(winkey::Eingabewerte_Pruefen(texts("5", "35", "5")),
              std::vector<QString>{"Farns [WPM]:   0=off  Min=10  Max=99"});
    winkey::SetupTexts bad{" 9x", "300", "95", "20", "-1", "251", "100", "300", "251", "5", "11"};
    EXPECT_EQ(winkey::Eingabewerte_Pruefen(bad).size(), 9u);   // every rule but the pot range
    EXPECT_EQ(winkey::boxNumber(QStringLiteral("  12abc")), 12);
    EXPECT_EQ(winkey::boxNumber(QStringLiteral("abc")), 0);
}

} // namespace
