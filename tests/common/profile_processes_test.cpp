// Two processes writing into one file at once lose nothing, and a reader
// never sees half a file.
#include "common/profile.h"
#include "tests/harness/harness.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

using namespace testing_support;

namespace {

// The highest n such that PREFIX0..PREFIXn are all present, or -1.
int contiguous(const QSet<QByteArray> &keys, const QByteArray &prefix)
{
    int n = -1;
    while (keys.contains(prefix + QByteArray::number(n + 1)))
        ++n;
    return n;
}

TEST(ProfileProcesses, NoLostUpdateAndNoTornRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shared.ini"));
    tev::Profile::writePath(path, u"HOST", u"KEEP", u"me");

    ProgramRun a(QStringLiteral("profile_writer"), {path, QStringLiteral("KEYS"), QStringLiteral("A"), QStringLiteral("1000")});
    ProgramRun b(QStringLiteral("profile_writer"), {path, QStringLiteral("KEYS"), QStringLiteral("B"), QStringLiteral("1000")});

    int polls = 0, lastA = -1, lastB = -1;
    QString problem;
    const bool done = waitUntil(
        [&] {
            QFile f(path);
            if (f.open(QIODevice::ReadOnly)) {
                const QByteArray bytes = f.readAll();
                ++polls;
                QSet<QByteArray> keys;
                for (const QByteArray &line : bytes.split('\n'))
                    if (const qsizetype eq = line.indexOf('='); eq > 0)
                        keys.insert(line.left(eq));
                // Every version of the file is whole: it ends a line, keeps the
                // host's key, and each writer's keys only ever grow.
                const int na = contiguous(keys, "A"), nb = contiguous(keys, "B");
                if (!bytes.endsWith("\r\n") || !keys.contains("KEEP") || na < lastA || nb < lastB)
                    problem = QString::fromLatin1(bytes.right(200));
                lastA = na;
                lastB = nb;
            }
            return problem.size() || (!a.running() && !b.running());
        },
        60000);
    ASSERT_TRUE(done);
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    EXPECT_EQ(a.exitCode(), 0);
    EXPECT_EQ(b.exitCode(), 0);
    EXPECT_GT(polls, 1);

    for (int i = 0; i < 1000; ++i) {
        ASSERT_FALSE(tev::Profile::readPath(path, u"KEYS", QStringLiteral("A%1").arg(i), u"").isEmpty()) << i;
        ASSERT_FALSE(tev::Profile::readPath(path, u"KEYS", QStringLiteral("B%1").arg(i), u"").isEmpty()) << i;
    }
    EXPECT_EQ(tev::Profile::readPath(path, u"HOST", u"KEEP", u""), u"me");
}

// A writer that rewrites the file in place, as the Windows profile functions
// do under Wine (truncate, then the new text, here in two pieces with a
// pause between, and the half may end a line): a read meanwhile is never
// acted on half written.
TEST(ProfileProcesses, AnInPlaceWriterIsNeverReadHalfWritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("TEVLOG.INI"));
    auto text = [](int i) {
        QByteArray t = "[SETUP]\r\nMAIN-HWND=4242\r\n[TRX]\r\n";
        for (int k = 0; k < 40; ++k)
            t += "KEY" + QByteArray::number(k) + "=" + QByteArray::number(i) + "\r\n";
        return t;
    };
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text(0));
    }
    std::atomic<bool> writing{true};
    std::thread writer([&] {
        const QByteArray native = QFile::encodeName(path);
        for (int i = 1; i <= 1000; ++i) {
            const QByteArray t = text(i);
            const int fd = ::open(native.constData(), O_WRONLY | O_TRUNC);
            if (fd < 0)
                continue;
            const qsizetype half = t.size() / 2;
            (void)!::write(fd, t.constData(), size_t(half));
            ::usleep(300);
            (void)!::write(fd, t.constData() + half, size_t(t.size() - half));
            ::close(fd);
            ::usleep(5000);   // the next rewrite: 200 a second, far more than a host makes
        }
        writing = false;
    });
    int reads = 0, problems = 0;
    while (writing) {
        // Each read looks at the file again, as the host watch and the link's keys do.
        const QString handle = tev::Profile::readPath(path, u"SETUP", u"MAIN-HWND", u"0");
        const QString last = tev::Profile::readPath(path, u"TRX", u"KEY39", u"");
        ++reads;
        if (handle != u"4242" || last.isEmpty()) {
            if (problems < 3)
                ADD_FAILURE() << "read " << reads << ": " << handle.toStdString() << " / " << last.toStdString();
            ++problems;
        }
    }
    writer.join();
    EXPECT_GT(reads, 1000);
    EXPECT_EQ(problems, 0);
}

} // namespace

// A writer that stalls between truncating the file and writing it (Wine's
// server truncates, the program writes later; a busy machine can hold that
// for a long time): the empty file is never acted on, and a write of ours
// waits for it. A file that really lost keys is taken.
TEST(ProfileProcesses, AStalledInPlaceWriterIsNotTakenForAnEmptyFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("TEVLOG.INI"));
    const QByteArray full = "[SETUP]\r\nMAIN-HWND=4242\r\nOTHER=1\r\n";
    ASSERT_TRUE(putBytes(path, full));
    EXPECT_EQ(tev::Profile::readPath(path, u"SETUP", u"MAIN-HWND", u"0"), u"4242");
    const QByteArray native = QFile::encodeName(path);
    const QByteArray next = "[SETUP]\r\nMAIN-HWND=5151\r\nOTHER=1\r\n";
    std::atomic<bool> truncated{false}, done{false};
    std::thread writer([&] {
        const int fd = ::open(native.constData(), O_WRONLY);
        (void)!::ftruncate(fd, 0);
        truncated = true;
        ::usleep(400 * 1000);
        (void)!::write(fd, next.constData(), size_t(next.size()));
        ::close(fd);
        done = true;
    });
    int empty = 0, reads = 0;
    bool wrote = false;
    while (!done) {
        const QString handle = tev::Profile::readPath(path, u"SETUP", u"MAIN-HWND", u"0");
        empty += handle != u"4242" && handle != u"5151";
        ++reads;
        // A key of ours written meanwhile waits for the writer: its text is not lost, nor ours.
        if (truncated && !wrote && reads >= 10) {
            tev::Profile::writePath(path, u"OURS", u"K", u"v");
            wrote = true;
        }
        ::usleep(1000);
    }
    writer.join();
    EXPECT_EQ(empty, 0) << "of " << reads;
    ASSERT_TRUE(wrote);
    EXPECT_EQ(fileBytes(path), next + "[OURS]\r\nK=v\r\n");

    // One key fewer, written in place: the host deleted it; taken at once.
    ASSERT_TRUE(putBytes(path, "[SETUP]\r\nMAIN-HWND=4242\r\n[OURS]\r\nK=v\r\n"));
    EXPECT_EQ(tev::Profile::readPath(path, u"SETUP", u"OTHER", u"gone"), u"gone");
    // Emptied for good, and closed: taken (at once when a file lease shows
    // that no writer has it open; without leases once it has stayed so for a second).
    ASSERT_TRUE(putBytes(path, QByteArray()));
    EXPECT_TRUE(waitUntil([&] { return tev::Profile::readPath(path, u"SETUP", u"MAIN-HWND", u"0") == u"0"; }, 1500));
}

namespace {

// Rewrites the file in place as the Windows profile functions do: truncate,
// then the text, through one descriptor.
void rewriteInPlace(const QString &path, const QByteArray &text)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 0), 0);
    ASSERT_EQ(::write(fd, text.constData(), size_t(text.size())), text.size());
    ::close(fd);
}

} // namespace

// What wiped a station's TEVLOG.INI: a full copy renamed into place (a new
// file, which we have not read yet), then truncated in place and written
// again 300 ms later through the same descriptor. Our reads meanwhile keep
// the file as it was, and a key of ours written meanwhile waits for the host
// and joins its text: no key is lost, and the host's write does not go into
// a file that we replaced.
TEST(ProfileProcesses, ACopyRenamedInAndRewrittenInPlaceKeepsBothWrites)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("TEVLOG.INI"));
    QByteArray full = "[SETUP]\r\nMAIN-HWND=4242\r\n[TRX]\r\n";
    for (int k = 0; k < 30; ++k)
        full += "KEY" + QByteArray::number(k) + "=" + QByteArray::number(k) + "\r\n";
    ASSERT_TRUE(putBytes(path, full));
    EXPECT_EQ(tev::Profile::readPath(path, u"SETUP", u"MAIN-HWND", u"0"), u"4242");

    const QByteArray host = full + "[HOST]\r\nNEW=1\r\n";
    ASSERT_TRUE(putBytes(path + QStringLiteral(".new"), full));
    ASSERT_EQ(::rename(QFile::encodeName(path + QStringLiteral(".new")).constData(), QFile::encodeName(path).constData()), 0);
    std::atomic<bool> truncated{false};
    std::thread writer([&] {
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY);
        (void)!::ftruncate(fd, 0);
        truncated = true;
        ::usleep(300 * 1000);
        (void)!::write(fd, host.constData(), size_t(host.size()));
        ::close(fd);
    });
    while (!truncated)
        ::usleep(100);
    EXPECT_EQ(tev::Profile::readPath(path, u"SETUP", u"MAIN-HWND", u"0"), u"4242");
    EXPECT_EQ(tev::Profile::readPath(path, u"TRX", u"KEY29", u""), u"29");
    tev::Profile::writePath(path, u"OURS", u"K", u"v");
    writer.join();
    EXPECT_EQ(fileBytes(path), host + "[OURS]\r\nK=v\r\n");
}

// The file clock moves in ticks: two versions of the same size written in
// one tick carry the same times. A version read within a tick of its time is
// read again; a write of ours always starts from the file as it is, so the
// host's second value is neither missed nor written back over.
TEST(ProfileProcesses, TwoVersionsWithinOneTickOfTheFileClock)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("TEVLOG.INI"));
    ASSERT_TRUE(putBytes(path, "[HOST]\r\nK=0000\r\n[OURS]\r\nN=0\r\n"));
    int missed = 0, undone = 0;
    for (int i = 1; i <= 200; ++i) {
        const QByteArray first = QByteArray::number(1000 + 2 * i), second = QByteArray::number(1001 + 2 * i);
        const QByteArray ours = "[OURS]\r\nN=" + QByteArray::number(i - 1) + "\r\n";
        rewriteInPlace(path, "[HOST]\r\nK=" + first + "\r\n" + ours);
        ASSERT_EQ(tev::Profile::readPath(path, u"HOST", u"K", u""), QString::fromLatin1(first));
        rewriteInPlace(path, "[HOST]\r\nK=" + second + "\r\n" + ours);
        tev::Profile::newPass();
        missed += tev::Profile::readPath(path, u"HOST", u"K", u"") != QString::fromLatin1(second);
        tev::Profile::writePath(path, u"OURS", u"N", QString::number(i));
        undone += !fileBytes(path).contains("K=" + second + "\r\n");
    }
    EXPECT_EQ(missed, 0);
    EXPECT_EQ(undone, 0);
}

// The host opened the file to rewrite it in place just before a replace of
// ours: its text goes into the file we replaced, not into the one that has
// the name now. What it wrote there is taken over; nothing of ours is lost.
TEST(ProfileProcesses, AWriteIntoTheReplacedFileIsTakenOver)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("TEVLOG.INI"));
    // The host writes its file in place, as it always does.
    ASSERT_TRUE(putBytes(path, "[SETUP]\r\nMAIN-HWND=4242\r\n[HOST]\r\nA=0\r\nB=1\r\n"));
    EXPECT_EQ(tev::Profile::readPath(path, u"HOST", u"A", u""), u"0");
    rewriteInPlace(path, "[SETUP]\r\nMAIN-HWND=4242\r\n[HOST]\r\nA=1\r\nB=1\r\n");
    EXPECT_EQ(tev::Profile::readPath(path, u"HOST", u"A", u""), u"1");
    const int host = ::open(QFile::encodeName(path).constData(), O_WRONLY);
    ASSERT_GE(host, 0);
    tev::Profile::writePath(path, u"OURS", u"K", u"v");   // the file the host has open is replaced
    ASSERT_EQ(::ftruncate(host, 0), 0);
    const QByteArray theirs = "[SETUP]\r\nMAIN-HWND=4242\r\n[HOST]\r\nA=2\r\nB=1\r\nNEW=x\r\n";
    ASSERT_EQ(::write(host, theirs.constData(), size_t(theirs.size())), theirs.size());
    ::close(host);
    EXPECT_TRUE(waitUntil([&] { return tev::Profile::readPath(path, u"HOST", u"NEW", u"") == u"x"; }, 2000));
    EXPECT_EQ(tev::Profile::readPath(path, u"HOST", u"A", u""), u"2");
    EXPECT_EQ(fileBytes(path), "[SETUP]\r\nMAIN-HWND=4242\r\n[HOST]\r\nA=2\r\nB=1\r\nNEW=x\r\n[OURS]\r\nK=v\r\n");
}

// A full disk (a small tmpfs): a write of ours cannot be made. The file
// stays as it was, the host's keys with it, our reads see our value, and the
// write reaches the file once there is room again.
TEST(ProfileProcesses, AFullDiskKeepsTheFileAndTheWriteComesLater)
{
    QTemporaryDir dir;
    const QString mount = dir.filePath(QStringLiteral("small"));
    SmallDisk disk(mount, "16k");
    if (!disk.mounted())
        GTEST_SKIP() << disk.why().toStdString();
    const QString path = mount + QStringLiteral("/TEVLOG.INI");
    QByteArray host = "[SETUP]\r\nMAIN-HWND=4242\r\n[HOST]\r\n";
    for (int k = 0; k < 60; ++k)
        host += "SETTING" + QByteArray::number(k) + "=value " + QByteArray::number(k) + "\r\n";
    ASSERT_TRUE(putBytes(path, host));
    const QString filler = disk.fill();
    tev::Profile::followEventLoop(true);
    EXPECT_EQ(tev::Profile::readPath(path, u"SETUP", u"MAIN-HWND", u"0"), u"4242");
    tev::Profile::writePath(path, u"OURS", u"K", u"v");
    waitUntil([] { return false; }, 300);   // passes end, the write is tried
    EXPECT_EQ(fileBytes(path), host);
    EXPECT_EQ(tev::Profile::readPath(path, u"OURS", u"K", u""), u"v");
    ASSERT_TRUE(QFile::remove(filler));
    EXPECT_TRUE(waitUntil([&] { return fileBytes(path) == host + "[OURS]\r\nK=v\r\n"; }, 3000)) << fileBytes(path).toStdString();
    tev::Profile::followEventLoop(false);
}
