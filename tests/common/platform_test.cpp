// The Linux stand-ins for Windows: window messages on the bus, the host's
// handle, port names and the keys passed on to the host.
#include "common/platform/host.h"
#include "common/platform/ports.h"
#include "common/platform/windowbus.h"
#include "common/profile.h"
#include "tests/harness/harness.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

using namespace tev;
using namespace tev::platform;
using namespace testing_support;

namespace {

struct Received {
    quint32 msg;
    quint64 w;
    qint64 l;
    bool operator==(const Received &) const = default;
};

TEST(WindowBus, NamesAndRegisteredMessages)
{
    EXPECT_EQ(busNameForTitle(u"DummyForm1"), u"org.tevlog.w.DummyForm1");
    EXPECT_EQ(busNameForTitle(u"MMTTY - Radio"), u"org.tevlog.w.MMTTY___Radio");
    EXPECT_EQ(busNameForTitle(u"2nd"), u"org.tevlog.w._2nd");
    const quint32 m = registeredMessage(u"MMTTY");
    EXPECT_GE(m, 0xC000u);
    EXPECT_LE(m, 0xFFFFu);
    EXPECT_EQ(registeredMessage(u"mmtty"), m);
    EXPECT_NE(registeredMessage(u"MMTTY2"), m);
}

TEST(WindowBus, PostFindAndOrder)
{
    MessageWindow window(QStringLiteral("Test Window"));
    EXPECT_FALSE(windowExists(u"Test Window"));
    ASSERT_TRUE(window.open());
    EXPECT_TRUE(windowExists(u"Test Window"));

    MessageWindow twin(QStringLiteral("Test Window"));
    EXPECT_FALSE(twin.open());   // one window per title

    QList<Received> got;
    QObject::connect(&window, &MessageWindow::messageReceived,
                     [&](quint32 m, quint64 w, qint64 l) { got.append({m, w, l}); });
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(postMessage(u"Test Window", 2053, quint64(i), -i));
    postMessageUnchecked(u"Test Window", 0xFFFFFFFFu, ~quint64(0), std::numeric_limits<qint64>::min());
    ASSERT_TRUE(waitUntil([&] { return got.size() == 101; }, 5000));
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(got[i], (Received{2053, quint64(i), -i}));
    EXPECT_EQ(got[100], (Received{0xFFFFFFFFu, ~quint64(0), std::numeric_limits<qint64>::min()}));

    window.close();
    EXPECT_FALSE(windowExists(u"Test Window"));
    EXPECT_FALSE(postMessage(u"Test Window", 2053, 1));
    EXPECT_TRUE(twin.open());   // the title is free again
}

TEST(HostHandle, ProcessIdMeansTheHostLives)
{
    EXPECT_TRUE(hostProcessAlive(::getpid()));
    EXPECT_FALSE(hostProcessAlive(0));
    EXPECT_FALSE(hostProcessAlive(-5));
    EXPECT_FALSE(hostProcessAlive(0x7ffffff0));

    // An ended child nobody has reaped yet is gone as well.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ASSERT_GT(child, 0);
    EXPECT_TRUE(waitUntil([&] { return !hostProcessAlive(child); }, 5000));
    ::waitpid(child, nullptr, 0);
}

TEST(Ports, WindowsNamesToDevices)
{
    TempStation station;   // the demo's ports.ini maps COM3 and LPT1
    const Profile &p = station.profile();
    struct Case { const char16_t *setting; const char *device; };
    const Case serial[] = {{u"COM1", "/dev/ttyS0"},     {u"COM2", "/dev/ttyS1"},      {u"COM3", "/dev/ttyUSB0"},
                           {u"com15", "/dev/ttyS14"},   {u"COM16", ""},               {u"COM0", ""},
                           {u"NONE", ""},               {u"", ""},                    {u"/dev/pts/7", "/dev/pts/7"}};
    for (const Case &c : serial)
        EXPECT_EQ(serialPortDevice(p, c.setting), QString::fromLatin1(c.device)) << QStringView(c.setting).toString().toStdString();
    const Case parallel[] = {{u"LPT1", "/dev/parport0"}, {u"LPT2", "/dev/parport1"}, {u"LPT3", "/dev/parport2"},
                             {u"LPT4", ""}, {u"NONE", ""}};
    for (const Case &c : parallel)
        EXPECT_EQ(parallelPortDevice(p, c.setting), QString::fromLatin1(c.device)) << QStringView(c.setting).toString().toStdString();
    EXPECT_EQ(comPortNumber(u"COM7"), 7);
    EXPECT_EQ(comPortNumber(u"7"), 7);
}

TEST(HostKeys, ModifierStates)
{
    const int expected[8] = {0, 1, 2, 0, 4, 0, 0, 0};   // combinations send no modifier
    for (int state = 0; state < 8; ++state)
        EXPECT_EQ(hostKeyModifier(state), expected[state]) << state;
}

// The host stand-in records every key that reaches the host's window.
TEST(HostKeys, TheKeyTableReachesTheHost)
{
    TempStation station;
    ProgramRun host(QStringLiteral("hostsim"), {QStringLiteral("run"), station.path(), QStringLiteral("--no-sidecar")});
    ASSERT_TRUE(host.waitForOutput(QStringLiteral("host window TevLog open"), 10000)) << host.output().toStdString();
    ASSERT_TRUE(waitUntil([&] { return station.profile().readInt(u"SETUP", u"MAIN-HWND", 0) == host.pid(); }, 5000));

    QStringList expected;
    for (int vk = 0; vk < 256; ++vk) {
        Key_To_Host(station.profile(), vk, vk % 8, 0);
        if (const char *name = hostKeyName(vk))
            expected << QStringLiteral("key %1 %2 %3").arg(vk).arg(hostKeyModifier(vk % 8)).arg(QLatin1String(name));
    }
    EXPECT_EQ(expected.size(), 13 + 10 + 26 + 12);
    ASSERT_TRUE(host.waitForOutput(expected.last(), 10000));
    QStringList keys, activations;
    for (const QString &line : host.output().split(u'\n'))
        (line.startsWith(u"key ") ? keys : activations) << line;
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(activations.filter(QStringLiteral("activate")).size(), expected.size());

    // A key that is not passed on sends nothing, not even the activation.
    const QString before = host.output();
    Key_To_Host(station.profile(), 192, 0);
    Key_To_Host(station.profile(), 65, 3);   // Shift and Ctrl: a plain A, after 200 ms
    ASSERT_TRUE(host.waitForOutput(QStringLiteral("key 65 0 A"), 5000));
    EXPECT_EQ(host.output().mid(before.size()).trimmed(), QStringLiteral("activate\nkey 65 0 A"));
}

} // namespace
