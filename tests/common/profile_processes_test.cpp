// Two processes writing into one file at once lose nothing, and a reader
// never sees half a file.
#include "common/profile.h"
#include "tests/harness/harness.h"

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
        if (truncated && !wrote && reads >= 100) {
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
    // Emptied for good: taken once it has stayed so for a second.
    ASSERT_TRUE(putBytes(path, QByteArray()));
    EXPECT_EQ(tev::Profile::readPath(path, u"SETUP", u"MAIN-HWND", u"0"), u"4242");
    EXPECT_TRUE(waitUntil([&] { return tev::Profile::readPath(path, u"SETUP", u"MAIN-HWND", u"0") == u"0"; }, 1500));
}
