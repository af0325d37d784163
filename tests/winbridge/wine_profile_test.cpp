// Our profile files against Wine's implementation of the Windows profile
// functions (GetPrivateProfileString, GetPrivateProfileInt,
// WritePrivateProfileString), called by winhost.exe on the same files: the
// host under Wine reads what we write and we read what it writes.
#include "common/cp1252.h"
#include "common/profile.h"
#include "tests/harness/harness.h"
#include "tests/winbridge/wineworld.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using namespace testing_support;

namespace {

struct ReadCase {
    const char *name;
    std::optional<QByteArray> file;   // none: no such file
    const char *section, *key;
};

const QByteArray k300(300, 'x');

const ReadCase kReads[] = {
    {"exact names", QByteArray("[SETUP]\r\nMAIN-HWND=5\r\n"), "SETUP", "MAIN-HWND"},
    {"names in another case", QByteArray("[Setup]\r\nMain-Hwnd=5\r\n"), "SETUP", "MAIN-HWND"},
    {"blanks around names and value", QByteArray("[ S ]\r\n  K  =  two words  \r\n"), "S", "K"},
    {"double quotes", QByteArray("[S]\r\nK=\"quoted value\"\r\n"), "S", "K"},
    {"single quotes", QByteArray("[S]\r\nK='x'\r\n"), "S", "K"},
    {"an unmatched quote", QByteArray("[S]\r\nK=\"open\r\n"), "S", "K"},
    {"the first of duplicate keys", QByteArray("[S]\r\nK=1\r\nK=2\r\n"), "S", "K"},
    {"a section twice", QByteArray("[S]\r\nA=1\r\n[T]\r\nB=2\r\n[S]\r\nK=3\r\n"), "S", "K"},
    {"254 characters of a longer value", "[S]\r\nK=" + k300 + "\r\n", "S", "K"},
    {"Windows-1252", QByteArray("[S]\r\nK=Gr\xfc\xdf" "e \x80 \xe9\r\n"), "S", "K"},
    {"LF line ends", QByteArray("[S]\nK=lf\n"), "S", "K"},
    {"no line end at the end", QByteArray("[S]\r\nK=end"), "S", "K"},
    {"an empty value", QByteArray("[S]\r\nK=\r\n"), "S", "K"},
    {"a missing key", QByteArray("[S]\r\nA=1\r\n"), "S", "K"},
    {"a missing section", QByteArray("[S]\r\nK=1\r\n"), "T", "K"},
    {"a comment line", QByteArray("[S]\r\n;K=1\r\nK=2\r\n"), "S", "K"},
    {"a key before any section", QByteArray("K=0\r\n[S]\r\nK=1\r\n"), "S", "K"},
    {"an equals sign in the value", QByteArray("[S]\r\nK=a=b\r\n"), "S", "K"},
    {"a line without equals sign", QByteArray("[S]\r\nK\r\n"), "S", "K"},
    {"no such file", std::nullopt, "S", "K"},
};

struct IntCase {
    const char *text;
    std::optional<int> ours;   // where we differ from Wine on purpose: our reading
};
// Ours is the host's reading (leading decimal digits, 0 for a value that
// does not start with one, the default only for a missing key); Wine reads
// a "0x" prefix as hex, gives the default for an empty value, and wraps
// what overflows.
const IntCase kIntegers[] = {
    {"12", {}}, {"12abc", {}}, {" -5", {}}, {"+7", {}}, {"abc", {}}, {"2147483647", {}},
    {"0x10", 0}, {"", 0}, {"99999999999", 2147483647},
};

QString hexText(const QString &answer)
{
    return answer == u"-" ? QString() : tev::cp1252Decode(QByteArray::fromHex(answer.toLatin1()));
}

// The answers of winhost.exe to lines it was given, in order.
QStringList answers(ProgramRun &host, const QByteArray &commands, const QString &prefix, qsizetype count)
{
    const qsizetype before = host.output().size();
    host.send(commands);
    QStringList found;
    waitUntil([&] {
        found.clear();
        const QStringList lines = host.output().mid(before).split(u'\n');
        for (const QString &l : lines)
            if (l.startsWith(prefix))
                found << l.mid(prefix.size()).trimmed();
        return found.size() >= count;
    }, 15000);
    return found;
}

// winhost.exe under Wine, its own MAIN-HWND in a file of its own.
class WineProfile : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::unique_ptr<ProgramRun> host;

    void SetUp() override
    {
        WineWorld &w = WineWorld::get();
        if (!w.why.isEmpty())
            GTEST_FAIL() << w.why.toStdString();
        host = w.run(QStringLiteral("winhost.exe"), {dir.path() + QStringLiteral("/host.ini")});
        ASSERT_TRUE(host->waitForOutput(QStringLiteral("hwnd "), 30000));
    }
};

TEST_F(WineProfile, ReadsGiveWhatTheWindowsFunctionsGive)
{

    QByteArray commands;
    std::vector<QString> paths;
    for (const ReadCase &c : kReads) {
        const QString path = dir.path() + QStringLiteral("/read%1.ini").arg(paths.size());
        if (c.file) {
            ASSERT_TRUE(putBytes(path, *c.file));
        }
        paths.push_back(path);
        commands += "read " + QFile::encodeName(path) + ' ' + c.section + ' ' + c.key + '\n';
    }
    const QStringList wine = answers(*host, commands, QStringLiteral("value "), qsizetype(std::size(kReads)));
    ASSERT_EQ(wine.size(), qsizetype(std::size(kReads))) << host->output().toStdString();
    for (std::size_t i = 0; i < std::size(kReads); ++i) {
        const ReadCase &c = kReads[i];
        SCOPED_TRACE(c.name);
        const QString ours = tev::Profile::readPath(paths[i], QString::fromLatin1(c.section), QString::fromLatin1(c.key), u"?");
        const QString theirs = wine[qsizetype(i)] == u"-" ? QStringLiteral("?") : hexText(wine[qsizetype(i)]);
        EXPECT_EQ(ours, theirs);
    }

    commands.clear();
    const QString ints = dir.path() + QStringLiteral("/ints.ini");
    QByteArray file = "[S]\r\n";
    for (std::size_t i = 0; i < std::size(kIntegers); ++i)
        file += "K" + QByteArray::number(qulonglong(i)) + '=' + kIntegers[i].text + "\r\n";
    ASSERT_TRUE(putBytes(ints, file));
    for (std::size_t i = 0; i < std::size(kIntegers); ++i)
        commands += "int " + QFile::encodeName(ints) + " S K" + QByteArray::number(qulonglong(i)) + '\n';
    const QStringList wineInts = answers(*host, commands, QStringLiteral("int "), qsizetype(std::size(kIntegers)));
    ASSERT_EQ(wineInts.size(), qsizetype(std::size(kIntegers)));
    for (std::size_t i = 0; i < std::size(kIntegers); ++i) {
        const IntCase &c = kIntegers[i];
        SCOPED_TRACE(c.text);
        const int ours = tev::Profile::readIntPath(ints, u"S", QStringLiteral("K%1").arg(i), -999);
        if (c.ours) {
            EXPECT_EQ(ours, *c.ours);
            EXPECT_NE(ours, wineInts[qsizetype(i)].toInt()) << "Wine now reads this as we do";
        } else {
            EXPECT_EQ(ours, wineInts[qsizetype(i)].toInt());
        }
    }
}

struct WriteCase {
    const char *name;
    std::optional<QByteArray> file;
    const char *section, *key, *value;
};

const WriteCase kWrites[] = {
    {"a key replaced in place", QByteArray("[S]\r\nA=1\r\nK=old\r\nB=2\r\n"), "S", "K", "new"},
    {"a key in another case", QByteArray("[s]\r\nA=1\r\nk=old\r\n"), "S", "K", "new"},
    {"a new key at the end of its section", QByteArray("[S]\r\nA=1\r\n[T]\r\nB=2\r\n"), "S", "K", "v"},
    {"a new section at the end", QByteArray("[S]\r\nA=1\r\n"), "U", "K", "v"},
    {"the first of duplicate keys", QByteArray("[S]\r\nK=1\r\nK=2\r\n"), "S", "K", "3"},
    {"a new file", std::nullopt, "S", "K", "v"},
    {"Windows-1252", QByteArray("[S]\r\nA=1\r\n"), "S", "K", "Gr\xfc\xdf" "e"},
};

TEST_F(WineProfile, WritesLeaveTheFileTheWindowsFunctionsLeave)
{
    QByteArray commands;
    for (std::size_t i = 0; i < std::size(kWrites); ++i) {
        const WriteCase &c = kWrites[i];
        const QString wine = dir.path() + QStringLiteral("/wine%1.ini").arg(i);
        const QString ours = dir.path() + QStringLiteral("/ours%1.ini").arg(i);
        if (c.file) {
            ASSERT_TRUE(putBytes(wine, *c.file));
            ASSERT_TRUE(putBytes(ours, *c.file));
        }
        tev::Profile::writePath(ours, QString::fromLatin1(c.section), QString::fromLatin1(c.key), tev::cp1252Decode(c.value));
        commands += "write " + QFile::encodeName(wine) + ' ' + c.section + ' ' + c.key + ' ' + c.value + '\n';
    }
    ASSERT_EQ(answers(*host, commands, QStringLiteral("written "), qsizetype(std::size(kWrites))).size(),
              qsizetype(std::size(kWrites)));
    for (std::size_t i = 0; i < std::size(kWrites); ++i) {
        SCOPED_TRACE(kWrites[i].name);
        EXPECT_EQ(fileBytes(dir.path() + QStringLiteral("/ours%1.ini").arg(i)).toStdString(),
                  fileBytes(dir.path() + QStringLiteral("/wine%1.ini").arg(i)).toStdString());
    }
}

// The host under Wine rewrites TEVLOG.INI in place a thousand times while we
// read it: no read of ours sees it half written. Between its bursts we write
// keys of our own by replacing the file: its next writes start from our
// file, so none of our keys is lost and the host reads every one. (Wine's
// profile functions take no lock: a key we replace in the few milliseconds
// between the host's read and its write of the same file can be lost; a
// host writes a few keys a second, not a thousand in a row.)
TEST_F(WineProfile, AHostRewritingTheFileAThousandTimes)
{
    const QString ini = dir.path() + QStringLiteral("/TEVLOG.INI");
    QByteArray start = "[SETUP]\r\nMAIN-HWND=4242\r\n[TRX]\r\n";
    for (int k = 0; k < 40; ++k)
        start += "KEY" + QByteArray::number(k) + "=x\r\n";
    ASSERT_TRUE(putBytes(ini, start));

    tev::Profile::followEventLoop(false);
    int reads = 0, torn = 0;
    constexpr int kBursts = 10;
    for (int burst = 0; burst < kBursts; ++burst) {
        const qsizetype before = host->output().size();
        host->send("writes " + QFile::encodeName(ini) + " HOST COUNTER" + QByteArray::number(burst) + " 100\n");
        while (!host->output().mid(before).contains(u"written 100") && reads < 1000000) {
            const QString handle = tev::Profile::readPath(ini, u"SETUP", u"MAIN-HWND", u"0");
            const QString last = tev::Profile::readPath(ini, u"TRX", u"KEY39", u"");
            if (handle != u"4242" || last != u"x") {
                if (torn++ < 3)
                    ADD_FAILURE() << "read " << reads << ": " << handle.toStdString() << " / " << last.toStdString()
                                  << " file now: " << fileBytes(ini).toStdString();
            }
            if (++reads % 50 == 0)
                waitUntil([] { return false; }, 1);   // the host's answer is read in the event loop
        }
        ASSERT_TRUE(host->output().mid(before).contains(u"written 100")) << host->output().toStdString();
        tev::Profile::writePath(ini, u"OURS", QStringLiteral("K%1").arg(burst), u"kept");
    }
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    EXPECT_GT(reads, 100);

    // What the host reads now: its own last values and every key of ours.
    QByteArray commands;
    for (int k = 0; k < kBursts; ++k)
        commands += "read " + QFile::encodeName(ini) + " HOST COUNTER" + QByteArray::number(k) + '\n' + "read "
            + QFile::encodeName(ini) + " OURS K" + QByteArray::number(k) + '\n';
    const QStringList seen = answers(*host, commands, QStringLiteral("value "), 2 * kBursts);
    ASSERT_EQ(seen.size(), 2 * kBursts);
    for (int k = 0; k < kBursts; ++k) {
        EXPECT_EQ(hexText(seen[2 * k]), u"100") << k;
        EXPECT_EQ(hexText(seen[2 * k + 1]), u"kept") << k;
    }
}

} // namespace
