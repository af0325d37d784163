// main() of every test program: a private D-Bus daemon, an offscreen Qt
// application with headless boxes, and GoogleTest run inside its event loop.
#include "common/profile.h"

#include <QApplication>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Starts a session bus of our own and points this process (and every program
// it starts) at it. Returns the daemon, which ends with the tests.
std::unique_ptr<QProcess> startPrivateBus()
{
    auto daemon = std::make_unique<QProcess>();
    daemon->start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!daemon->waitForStarted(5000) || !daemon->waitForReadyRead(5000))
        return nullptr;
    const QByteArray address = daemon->readLine().trimmed();
    if (address.isEmpty())
        return nullptr;
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address.constData(), 1);
    return daemon;
}

// Windows a test left behind (a closed tool window waits for its deletion
// until the outermost loop runs, which is after the last test) would keep
// their timers ticking into the next test, with a station that is gone.
class WindowSweeper final : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo &) override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QList<QPointer<QWidget>> left;
        for (QWidget *w : QApplication::topLevelWidgets())
            left.append(w);
        for (const QPointer<QWidget> &w : left)
            delete w.data();
    }
};

bool listingOnly(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]).starts_with("--gtest_list_tests"))
            return true;
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    ::setenv("TEVLOG_HEADLESS", "1", 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::testing::InitGoogleTest(&argc, argv);
    if (listingOnly(argc, argv))
        return RUN_ALL_TESTS();

    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    auto bus = startPrivateBus();
    if (!bus) {
        std::fprintf(stderr, "tests: no private D-Bus daemon could be started (is dbus-daemon installed?)\n");
        return 1;
    }
    ::testing::UnitTest::GetInstance()->listeners().Append(new WindowSweeper);
    int result = 1;
    QTimer::singleShot(0, [&] {
        result = RUN_ALL_TESTS();
        QApplication::exit(result);
    });
    QApplication::exec();
    bus->kill();
    bus->waitForFinished(2000);
    return result;
}
