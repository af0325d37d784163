// Two processes writing into one file at once lose nothing, and a reader
// never sees half a file.
#include "common/profile.h"
#include "tests/harness/harness.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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

} // namespace
