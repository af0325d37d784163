// The rigctld protocol of the link, without sockets: short and long
// commands, the extended answers, VFO arguments, errors, and the one-at-a-
// time hand-over of requests to the host's keys.
#include "sidecar/trx/link/rigctld.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

using namespace tev;

namespace {

struct FakeLink {
    std::optional<qint64> hz = 7025300;
    QString mode = QStringLiteral("SSB");
    bool ptt = false, canPtt = true;
    QList<qint64> frequencies;
    QStringList modes;
    RigState state()
    {
        RigState s;
        s.frequency = [this] { return hz; };
        s.mode = [this] { return mode; };
        s.ptt = [this] { return ptt; };
        s.canPtt = [this] { return canPtt; };
        // The link takes each set at once (the answer comes within answer()).
        s.setFrequency = [this](qint64 f, const void *, RigState::Done done) {
            frequencies << f;
            done(0);
        };
        s.setMode = [this](const QString &m, const void *, RigState::Done done) {
            modes << m;
            done(0);
        };
        s.setPtt = [this](bool on) { ptt = on; };
        return s;
    }
};

TEST(Rigctld, AnswersAsHamlibsNetworkRadio)
{
    FakeLink link;
    const RigState state = link.state();
    RigctldSession s(state);
    struct Case {
        const char *in, *out;
    };
    const Case cases[] = {
        {"f\n", "7025300\n"},
        {"\\get_freq\n", "7025300\n"},
        {"f VFOA\n", "7025300\n"},
        {"m\n", "LSB\n2400\n"},   // SSB below 10 MHz
        {"+f\n", "get_freq:\nFrequency: 7025300\nRPRT 0\n"},
        {"+m\n", "get_mode:\nMode: LSB\nPassband: 2400\nRPRT 0\n"},
        {"F 14025000\n", "RPRT 0\n"},
        {"F VFOA 14026000.000000\n", "RPRT 0\n"},
        {"F abc\n", "RPRT -1\n"},
        {"F 5\n", "RPRT -1\n"},
        {"M CW 500\n", "RPRT 0\n"},
        {"M PKTUSB 0\n", "RPRT 0\n"},
        {"M WFM 0\n", "RPRT -1\n"},
        {"v\n", "VFOA\n"},
        {"V VFOB\n", "RPRT 0\n"},
        {"T 1\n", "RPRT 0\n"},
        {"t\n", "1\n"},
        {"s\n", "0\nVFOA\n"},
        {"S 1 VFOB\n", "RPRT -11\n"},
        {"\\chk_vfo\n", "0\n"},
        {"\\get_powerstat\n", "1\n"},
        {"\\set_level RFPOWER 0.5\n", "RPRT -4\n"},
        {"X\n", "RPRT -4\n"},
        {"\n", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(s.answer(c.in), QByteArray(c.out)) << c.in;
    EXPECT_EQ(link.frequencies, (QList<qint64>{14025000, 14026000}));
    EXPECT_EQ(link.modes, (QStringList{"CW", "RTTY"}));
    EXPECT_TRUE(link.ptt);
    // The handshake's state: protocol 0, model 2, ranges, then six masks.
    const QList<QByteArray> dump = s.answer("\\dump_state\n").split('\n');
    EXPECT_EQ(dump.value(0), "0");
    EXPECT_EQ(dump.value(1), "2");
    EXPECT_EQ(dump.size(), 27);   // 26 lines and the end
    // No reading yet, no PTT line.
    link.hz.reset();
    link.canPtt = false;
    EXPECT_EQ(s.answer("f\n"), "RPRT -5\n");
    EXPECT_EQ(s.answer("T 1\n"), "RPRT -11\n");
    EXPECT_FALSE(s.quit());
    EXPECT_EQ(s.answer("q\n"), "");
    EXPECT_TRUE(s.quit());

    EXPECT_EQ(setFrequencyText(7010000), u"07.0100");
    EXPECT_EQ(setFrequencyText(14025349), u"14.0253");
    EXPECT_EQ(setFrequencyText(14025350), u"14.0254");
}

// Any line of any bytes gets an answer or an error and never ends the
// program: a lone separator (two bytes stopped the station), numbers that
// are none ("nan"), Hamlib's separators, and random lines.
TEST(Rigctld, AnyLineGetsAnAnswerOrAnError)
{
    FakeLink link;
    const RigState state = link.state();
    RigctldSession s(state);
    struct Case {
        const char *in, *out;
    };
    const Case cases[] = {
        {"+\n", "RPRT -1\n"},
        {"+ \n", "RPRT -1\n"},
        {"+\t\n", "RPRT -1\n"},
        {";\n", "RPRT -1\n"},
        {"F nan\n", "RPRT -1\n"},
        {"F -nan\n", "RPRT -1\n"},
        {"F inf\n", "RPRT -1\n"},
        {"F 1e400\n", "RPRT -1\n"},
        {";\\get_freq\n", "get_freq:;Frequency: 7025300;RPRT 0\n"},
        {"|\\get_freq\n", "get_freq:|Frequency: 7025300|RPRT 0\n"},
        {",f\n", "get_freq:,Frequency: 7025300,RPRT 0\n"},
        {"+\\get_freq\n", "get_freq:\nFrequency: 7025300\nRPRT 0\n"},
        {"f\tVFOA\n", "7025300\n"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(s.answer(c.in), QByteArray(c.out)) << c.in;
    EXPECT_TRUE(link.frequencies.isEmpty());   // nothing garbled went to the radio

    // A radio the link lost: an error, never the old reading.
    link.hz.reset();
    EXPECT_EQ(s.answer("f\n"), "RPRT -5\n");
    EXPECT_EQ(s.answer("m\n"), "RPRT -5\n");
    link.hz = 7025300;

    // Random lines of random bytes: an answer, which ends its line, every time.
    std::mt19937 random(34);
    const QByteArray alphabet("+;|,\\ \tfFmMvVtTsSq0123456789.-naAVFOgetsr_\x00\xff");
    for (int i = 0; i < 20000; ++i) {
        QByteArray line;
        for (int n = int(random() % 12); n > 0; --n)
            line += alphabet[int(random() % alphabet.size())];
        const QByteArray a = s.answer(line + '\n');
        EXPECT_TRUE(a.isEmpty() || a.endsWith('\n')) << line.toHex().toStdString();
    }
}

TEST(Rigctld, RequestsWaitForTheHostsKeyToBeFree)
{
    RigRequests r;
    std::map<int, QString> keys;   // kind -> value
    auto read = [&](RigRequests::Request::Kind k) { return keys[k]; };
    auto write = [&](RigRequests::Request::Kind k, const QString &v) { keys[k] = v; };
    keys[RigRequests::Request::Frequency] = QStringLiteral("07.0400");   // the host's, not yet taken
    r.push({RigRequests::Request::Frequency, QStringLiteral("07.0200")});
    r.push({RigRequests::Request::Mode, QStringLiteral("CW")});
    r.pass(read, write);
    EXPECT_EQ(keys[RigRequests::Request::Frequency], u"07.0400");   // waits; the mode does not overtake it
    EXPECT_TRUE(keys[RigRequests::Request::Mode].isEmpty());
    keys[RigRequests::Request::Frequency].clear();   // the link took the host's
    r.pass(read, write);
    EXPECT_EQ(keys[RigRequests::Request::Frequency], u"07.0200");
    r.pass(read, write);
    EXPECT_EQ(keys[RigRequests::Request::Mode], u"CW");
    r.taken(RigRequests::Request::Frequency, QStringLiteral("07.0200"));
    r.taken(RigRequests::Request::Mode, QStringLiteral("CW"));
    EXPECT_TRUE(r.empty());
}

// The host writes its key whenever it likes, also over a request of ours
// the link has not taken yet: ours goes again after the host's, and its
// client hears RPRT 0 only once the link took it. A client has a few
// waiting at most; a request the link never takes is an error in time;
// a client that goes takes its waiting requests with it.
TEST(Rigctld, NoRequestOverwritesAnotherAndEachIsAnsweredWhenTaken)
{
    using Kind = RigRequests::Request::Kind;
    RigRequests r;
    std::map<int, QString> keys;
    auto read = [&](Kind k) { return keys[k]; };
    auto write = [&](Kind k, const QString &v) { keys[k] = v; };
    std::vector<int> answers;
    auto done = [&](int code) { answers.push_back(code); };
    const int client = 0;
    ASSERT_TRUE(r.push({Kind::Frequency, QStringLiteral("07.0200"), &client, done, 0}));
    r.pass(read, write);
    ASSERT_EQ(keys[Kind::Frequency], u"07.0200");
    keys[Kind::Frequency] = QStringLiteral("07.0400");   // the host, over ours
    keys[Kind::Frequency].clear();
    r.taken(Kind::Frequency, QStringLiteral("07.0400"));   // the link took the host's
    EXPECT_TRUE(answers.empty());
    r.pass(read, write);
    EXPECT_EQ(keys[Kind::Frequency], u"07.0200");   // ours again
    keys[Kind::Frequency].clear();
    r.taken(Kind::Frequency, QStringLiteral("07.0200"));
    EXPECT_EQ(answers, std::vector<int>{0});
    EXPECT_TRUE(r.empty());

    // A few waiting per client; the next is refused at once.
    answers.clear();
    for (int i = 0; i < RigRequests::kMaxPerOwner; ++i)
        EXPECT_TRUE(r.push({Kind::Mode, QStringLiteral("CW"), &client, done, 0}));
    EXPECT_FALSE(r.push({Kind::Mode, QStringLiteral("CW"), &client, done, 0}));
    EXPECT_EQ(answers, std::vector<int>{-9});
    // The client goes: its waiting requests go too, unanswered.
    r.drop(&client);
    EXPECT_TRUE(r.empty());
    EXPECT_EQ(answers.size(), 1u);
    // Never taken (the link stopped): an error once the limit passed.
    ASSERT_TRUE(r.push({Kind::Frequency, QStringLiteral("14.0250"), &client, done, 1000}));
    r.pass(read, write);
    r.expire(1000 + RigRequests::kAnswerLimitMs);
    EXPECT_EQ(answers.size(), 1u);
    r.expire(1001 + RigRequests::kAnswerLimitMs);
    EXPECT_EQ(answers.back(), -5);
    EXPECT_TRUE(r.empty());
}

// A set's answer comes when the link took it; the session says it waits meanwhile.
TEST(Rigctld, ASetIsAnsweredOnceTaken)
{
    RigState state;
    RigState::Done pending;
    state.frequency = [] { return std::optional<qint64>(7025300); };
    state.setFrequency = [&](qint64, const void *, RigState::Done done) { pending = std::move(done); };
    QByteArray later;
    {
        RigctldSession s(state);
        s.setLater([&](const QByteArray &a) { later += a; });
        EXPECT_EQ(s.answer("+F 7010000\n"), QByteArray());
        EXPECT_TRUE(s.waiting());
        pending(0);
        EXPECT_FALSE(s.waiting());
        EXPECT_EQ(later, "set_freq:\nRPRT 0\n");
        EXPECT_EQ(s.answer("F 7020000\n"), QByteArray());
        pending(-5);
        EXPECT_EQ(later, "set_freq:\nRPRT 0\nRPRT -5\n");
        EXPECT_EQ(s.answer("F 7030000\n"), QByteArray());
    }
    pending(0);   // the client went before: nothing is answered, nothing breaks
    EXPECT_EQ(later, "set_freq:\nRPRT 0\nRPRT -5\n");
}

} // namespace
