// The profile files must behave like the host's Windows profile API, and
// better than it where several processes share them.
#include "common/folders.h"
#include "common/inidocument.h"
#include "common/profile.h"
#include "tests/harness/harness.h"

#include <QFile>
#include <QTemporaryDir>
#include <QEventLoop>
#include <QTimer>

#include <thread>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace tev;

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void putBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A file as the host leaves it, with the traps a naive parser falls into.
QByteArray fixture()
{
    return "[General]\r\n"
           "  Call = DL1ABC  \r\n"
           "call=SECOND\r\n"
           "QUOTED=\"  spaced  \"\r\n"
           "SINGLE='x'\r\n"
           "MISMATCH=\"abc'\r\n"
           "LONG=" + QByteArray(300, 'L') + "\r\n"
           "EMPTY=\r\n"
           "; COMMENT=1\r\n"
           "\r\n"
           "[SETUP]\r\n"
           "LONGITUDE=12.13\r\n"
           "NEG=-42abc\r\n"
           "TEXTNUM=abc\r\n"
           "SPACEDNUM= 17 \r\n"
           "[general]\r\n"
           "LATE=1\r\n"
           "[Umlaut]\n"          // a line ending of LF alone is read as well
           "NAME=M\xfcller \x80 5\r\n";
}

struct ReadCase {
    const char *name;
    const char16_t *section, *key, *fallback;
    QString expected;
};

TEST(ProfileRead, WindowsSemantics)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.ini"));
    putBytes(path, fixture());
    const ReadCase cases[] = {
        {"blanks trimmed, names without case", u"GENERAL", u"CALL", u"-", QStringLiteral("DL1ABC")},
        {"section and key in another case", u"general", u"call", u"-", QStringLiteral("DL1ABC")},
        {"matching double quotes dropped", u"General", u"QUOTED", u"-", QStringLiteral("  spaced  ")},
        {"matching single quotes dropped", u"General", u"SINGLE", u"-", QStringLiteral("x")},
        {"quotes that do not match stay", u"General", u"MISMATCH", u"-", QStringLiteral("\"abc'")},
        {"300 characters read back as 254", u"General", u"LONG", u"-", QString(254, u'L')},
        {"empty value is not the default", u"General", u"EMPTY", u"-", QString()},
        {"comment line is no key", u"General", u"; COMMENT", u"-", QStringLiteral("-")},
        {"second section of a name is not read", u"General", u"LATE", u"-", QStringLiteral("-")},
        {"missing key gives default", u"SETUP", u"NOPE", u"dflt", QStringLiteral("dflt")},
        {"missing section gives default", u"NOSECTION", u"CALL", u"dflt", QStringLiteral("dflt")},
        {"Windows-1252 decoded", u"Umlaut", u"NAME", u"-", QStringLiteral("M\u00fcller \u20ac 5")},
    };
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Profile::readPath(path, c.section, c.key, c.fallback), c.expected);
    }
}

TEST(ProfileRead, IntegersAndMissingFiles)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.ini"));
    putBytes(path, fixture());
    struct IntCase { const char16_t *section, *key; int fallback, expected; };
    const IntCase cases[] = {
        {u"SETUP", u"LONGITUDE", -12, 12},   // 12.13 reads 12
        {u"SETUP", u"LATITUDE", 49, 49},     // missing: the default
        {u"SETUP", u"NEG", 5, -42},          // leading digits with a minus sign
        {u"SETUP", u"TEXTNUM", 5, 0},        // not a number: 0, not the default
        {u"SETUP", u"SPACEDNUM", 5, 17},
        {u"General", u"EMPTY", 5, 0},
    };
    for (const IntCase &c : cases)
        EXPECT_EQ(Profile::readIntPath(path, c.section, c.key, c.fallback), c.expected) << QStringView(c.key).toString().toStdString();

    EXPECT_EQ(Profile::readPath(dir.filePath(QStringLiteral("none.ini")), u"A", u"B", u"dflt"), u"dflt");
    EXPECT_EQ(Profile::readIntPath(dir.filePath(QStringLiteral("none.ini")), u"A", u"B", 49), 49);
    // A default longer than the buffer is cut like any read.
    EXPECT_EQ(Profile::readPath(path, u"A", u"B", QString(300, u'd')).size(), 254);
}

TEST(ProfileRead, TruncatedAndBinaryFilesDoNotHurt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.ini"));
    for (const QByteArray &bytes : {QByteArray("[SEC"), QByteArray("[SEC]\r\nKEY"), QByteArray("[SEC]\r\nKEY=va"),
                                    QByteArray("\0\0\xff[SEC]\r\nKEY=v\0x", 17), QByteArray()}) {
        putBytes(path, bytes);
        Profile::readPath(path, u"SEC", u"KEY", u"d");   // must not crash
    }
    putBytes(path, "[SEC]\r\nKEY=va");   // cut off in the middle of the last line
    EXPECT_EQ(Profile::readPath(path, u"SEC", u"KEY", u"d"), u"va");
}

struct WriteCase {
    const char *name;
    QByteArray before;
    const char16_t *section, *key;
    QString value;
    QByteArray after;
};

TEST(ProfileWrite, InPlaceAppendAndNewSection)
{
    const WriteCase cases[] = {
        {"replace in place, other lines untouched", "[A]\r\nX=1\r\nY=2\r\n[B]\r\nX=3\r\n", u"a", u"x", QStringLiteral("9"),
         "[A]\r\nX=9\r\nY=2\r\n[B]\r\nX=3\r\n"},
        {"first of duplicate keys replaced", "[A]\r\nX=1\r\nX=2\r\n", u"A", u"X", QStringLiteral("9"),
         "[A]\r\nX=9\r\nX=2\r\n"},
        {"new key after the section's last key", "[A]\r\nX=1\r\n\r\n[B]\r\nZ=1\r\n", u"A", u"Y", QStringLiteral("2"),
         "[A]\r\nX=1\r\nY=2\r\n\r\n[B]\r\nZ=1\r\n"},
        {"new section at the end", "[A]\r\nX=1\r\n", u"NEW", u"K", QStringLiteral("v"),
         "[A]\r\nX=1\r\n[NEW]\r\nK=v\r\n"},
        {"LF-only file comes back with CR LF", "[A]\nX=1\n", u"A", u"X", QStringLiteral("2"), "[A]\r\nX=2\r\n"},
        {"file without a last line end", "[A]\r\nX=1", u"A", u"Y", QStringLiteral("2"), "[A]\r\nX=1\r\nY=2\r\n"},
        {"empty file", "", u"S", u"K", QStringLiteral("v"), "[S]\r\nK=v\r\n"},
        {"line breaks in outside text become blanks", "[A]\r\n", u"A", u"K", QString::fromLatin1("a\r\n[EVIL]\nX=1\0", 14),
         "[A]\r\nK=a  [EVIL] X=1 \r\n"},
        {"Windows-1252 written", "", u"S", u"K", QStringLiteral("M\u00fcller \u20ac \u4e2d"), "[S]\r\nK=M\xfcller \x80 ?\r\n"},
        // A read finds \xd6 for \xf6: so does the write, or it would add a key the read never sees.
        {"a name's letters beyond ASCII in another case", "[S\xd6]\r\nK\xc4=1\r\n", u"s\u00f6", u"k\u00e4", QStringLiteral("2"),
         "[S\xd6]\r\nK\xc4=2\r\n"},
    };
    for (const WriteCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IniDocument::withValue(c.before, c.section, c.key, c.value), c.after);
    }
}

TEST(ProfileWrite, RoundTripThroughTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.ini"));
    Profile::writePath(path, u"S", u"LONG", QString(300, u'x'));
    Profile::writePath(path, u"S", u"NAME", QStringLiteral("J\u00fcrgen \u20ac"));
    Profile::writePath(path, u"S", u"EVIL", QStringLiteral("1\r\n[S]\r\nNAME=hijack"));
    EXPECT_EQ(Profile::readPath(path, u"S", u"LONG", u""), QString(254, u'x'));
    EXPECT_EQ(Profile::readPath(path, u"S", u"NAME", u""), QStringLiteral("J\u00fcrgen \u20ac"));
    EXPECT_EQ(Profile::readPath(path, u"S", u"EVIL", u""), QStringLiteral("1  [S]  NAME=hijack"));
    EXPECT_TRUE(fileBytes(path).contains("J\xfcrgen \x80\r\n"));

    // A write that changes nothing leaves the file as it is.
    struct stat before, after;
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
    Profile::writePath(path, u"s", u"name", QStringLiteral("J\u00fcrgen \u20ac"));
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);

    // The replacement keeps the file's access rights.
    ::chmod(QFile::encodeName(path).constData(), 0600);
    Profile::writePath(path, u"S", u"NEW", u"1");
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &after), 0);
    EXPECT_EQ(after.st_mode & 0777, 0600u);

    // No folder, no file, no error.
    Profile::writePath(dir.filePath(QStringLiteral("missing/t.ini")), u"S", u"K", u"v");
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("missing/t.ini"))));
}

// A write that cannot reach the disk is not silent: it leaves a warning in
// the profile's category, which is on by default.
TEST(ProfileWrite, AFailedWriteIsLogged)
{
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
        if (type == QtWarningMsg && context.category == QLatin1String("tev.profile"))
            warnings << text;
    });
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("no-such-folder/t.ini"));
    Profile::writePath(path, u"S", u"K", u"v");
    qInstallMessageHandler(previous);
    EXPECT_FALSE(QFile::exists(path));
    ASSERT_FALSE(warnings.isEmpty());
    EXPECT_TRUE(warnings.last().contains(u"t.ini not written")) << warnings.join(u'\n').toStdString();
}

TEST(ProfileCache, OtherWritersAreSeenAtTheNextPass)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("c.ini"));
    putBytes(path, "[S]\r\nK=1\r\n");
    EXPECT_EQ(Profile::readPath(path, u"S", u"K", u""), u"1");

    // Without an event loop to follow, every read looks at the file.
    putBytes(path, "[S]\r\nK=22\r\n");
    EXPECT_EQ(Profile::readPath(path, u"S", u"K", u""), u"22");

    Profile::followEventLoop(true);
    EXPECT_EQ(Profile::readPath(path, u"S", u"K", u""), u"22");
    putBytes(path, "[S]\r\nK=333\r\n");   // another process, same pass: not seen yet
    EXPECT_EQ(Profile::readPath(path, u"S", u"K", u""), u"22");
    testing_support::waitUntil([] { return false; }, 30);   // the event loop runs: a new pass
    EXPECT_EQ(Profile::readPath(path, u"S", u"K", u""), u"333");

    // Our own write is seen at once, through any name of the file.
    Profile::writePath(path, u"S", u"K", u"4");
    EXPECT_EQ(Profile::readPath(path, u"S", u"K", u""), u"4");
    EXPECT_EQ(Profile::readPath(dir.path() + QStringLiteral("/./c.ini"), u"S", u"K", u""), u"4");

    // A file that appears later is found, in another letter case as well.
    const QString late = dir.filePath(QStringLiteral("Late.INI"));
    EXPECT_EQ(Profile::readPath(dir.filePath(QStringLiteral("late.ini")), u"S", u"K", u"none"), u"none");
    putBytes(late, "[S]\r\nK=here\r\n");
    testing_support::waitUntil([] { return false; }, 30);
    EXPECT_EQ(Profile::readPath(dir.filePath(QStringLiteral("late.ini")), u"S", u"K", u"none"), u"here");
    // Our own replaces in its folder do not hide one that appears after them.
    const QString later = dir.filePath(QStringLiteral("later.ini"));
    EXPECT_EQ(Profile::readPath(later, u"S", u"K", u"none"), u"none");
    Profile::writePath(path, u"S", u"K", u"5");
    testing_support::waitUntil([] { return false; }, 30);
    EXPECT_EQ(Profile::readPath(later, u"S", u"K", u"none"), u"none");
    putBytes(dir.filePath(QStringLiteral("LATER.ini")), "[S]\r\nK=there\r\n");
    testing_support::waitUntil([] { return false; }, 30);
    EXPECT_EQ(Profile::readPath(later, u"S", u"K", u"none"), u"there");

    // A timer that ends a wait of the loop sees what was written during the
    // wait, though our own write went out just before the wait in the same
    // turn of the loop (a host polling on a timer must see every new
    // version at its next tick, not every other one).
    QString atTick;
    QEventLoop loop;
    QTimer::singleShot(0, [&] { Profile::writePath(path, u"S", u"OURS", u"1"); });
    QTimer::singleShot(80, [&] {
        atTick = Profile::readPath(path, u"S", u"K", u"");
        loop.quit();
    });
    std::thread other([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        putBytes(path, "[S]\r\nK=during the wait\r\n");
    });
    loop.exec();
    other.join();
    EXPECT_EQ(atTick, u"during the wait");
    Profile::followEventLoop(false);
}

TEST(ProfileCache, WritesOfAPassReachTheDiskBeforeTheLoopWaits)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("d.ini"));
    putBytes(path, "[S]\r\nK=1\r\n");
    Profile::followEventLoop(true);
    for (int i = 0; i < 50; ++i)
        Profile::writePath(path, u"S", QStringLiteral("K%1").arg(i), QStringLiteral("  \"v%1\"  ").arg(i));
    Profile::writePath(path, u"S", u"K", u"2");
    // We see our writes at once, read back as a read of the file would give them ...
    EXPECT_EQ(Profile::readPath(path, u"S", u"K7", u""), u"v7");
    EXPECT_EQ(Profile::readPath(path, u"s", u"k", u""), u"2");
    // ... the disk sees them when the pass ends; another writer's key meanwhile stays.
    EXPECT_EQ(fileBytes(path), QByteArray("[S]\r\nK=1\r\n"));
    putBytes(path, "[S]\r\nK=1\r\nOTHER=x\r\n");
    testing_support::waitUntil([] { return false; }, 30);
    const QByteArray after = fileBytes(path);
    EXPECT_TRUE(after.contains("OTHER=x\r\n"));
    EXPECT_TRUE(after.contains("K=2\r\n"));
    EXPECT_TRUE(after.contains("K49=  \"v49\"  \r\n"));
    // A key written again and again in one pass is written once, with its last value.
    for (int i = 0; i < 1000; ++i)
        Profile::writePath(path, u"S", u"SAME", QString::number(i));
    testing_support::waitUntil([] { return false; }, 30);
    EXPECT_EQ(fileBytes(path).count("SAME="), 1);
    EXPECT_TRUE(fileBytes(path).contains("SAME=999\r\n"));
    // A value the file already has is no write: the file is not replaced for it.
    auto inode = [&] {
        struct stat st{};
        ::stat(QFile::encodeName(path).constData(), &st);
        return st.st_ino;
    };
    const auto before = inode();
    Profile::writePath(path, u"S", u"SAME", u"999");
    Profile::writePath(path, u"S", u"K", u"2");
    testing_support::waitUntil([] { return false; }, 30);
    EXPECT_EQ(inode(), before);
    Profile::writePath(path, u"S", u"SAME", u"1000");
    Profile::writePath(path, u"S", u"SAME", u"999");   // back to what the file has, in the same pass: still written
    testing_support::waitUntil([] { return false; }, 30);
    EXPECT_TRUE(fileBytes(path).contains("SAME=999\r\n"));
    // What we read of our own writes is what a read of the file gives, also
    // after they reached the disk: values that read back as they are and
    // values that do not.
    const QStringList values{QStringLiteral("DX de DL1ABC:  14025.0  K1ABC  599  1234Z"), QStringLiteral(" blank"),
                             QStringLiteral("'quoted'"), QStringLiteral("\"q\""), QStringLiteral("'"), QString(300, u'y'),
                             QStringLiteral("\u20ac uro"), QStringLiteral("a\tb"), QStringLiteral("x\ry"), QString()};
    for (int round = 0; round < 2; ++round) {
        for (qsizetype i = 0; i < values.size(); ++i)
            Profile::writePath(path, u"S", QStringLiteral("V%1").arg(i), values[(i + round) % values.size()]);
        testing_support::waitUntil([] { return false; }, 30);
        const IniDocument disk(fileBytes(path));
        for (qsizetype i = 0; i < values.size(); ++i) {
            const QString key = QStringLiteral("V%1").arg(i);
            ASSERT_NE(disk.find(u"S", key), nullptr);
            EXPECT_EQ(Profile::readPath(path, u"S", key, u"-"), *disk.find(u"S", key)) << values[i].toStdString();
        }
    }
    // Nothing pending: turning it off leaves the file as it is.
    Profile::writePath(path, u"S", u"LAST", u"1");
    Profile::followEventLoop(false);
    EXPECT_TRUE(fileBytes(path).contains("LAST=1\r\n"));
}

// A key is emptied only while it still holds what its reader saw: a newer
// value from another process, or one of our own still waiting for the end
// of the pass, stays.
TEST(ProfileCache, ClearingKeysSparesNewerValues)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    const ProgramFolders folders(folder);
    const Profile profile(folders);
    putBytes(folder + QStringLiteral("list.ini"), "[SPOT]\r\n1=old one\r\n2=old two\r\n3=old three\r\n");
    Profile::followEventLoop(true);
    const QString one = profile.readFile(u"list.ini", u"SPOT", u"1", u""), two = profile.readFile(u"list.ini", u"SPOT", u"2", u"");
    const QString three = profile.readFile(u"list.ini", u"SPOT", u"3", u"");
    profile.setBatched(u"list.ini");
    profile.writeFile(u"list.ini", u"SPOT", u"2", u"our newer two");   // deferred
    // Another writer's change since we read.
    putBytes(folder + QStringLiteral("list.ini"), "[SPOT]\r\n1=old one\r\n2=old two\r\n3=their three\r\n");
    profile.clearFileKeysIfUnchanged(u"list.ini", u"SPOT", {{QStringLiteral("1"), one}, {QStringLiteral("2"), two},
                                                            {QStringLiteral("3"), three}});
    const IniDocument disk(fileBytes(folder + QStringLiteral("list.ini")));
    ASSERT_NE(disk.find(u"SPOT", u"1"), nullptr);
    EXPECT_EQ(*disk.find(u"SPOT", u"1"), u"");
    EXPECT_EQ(*disk.find(u"SPOT", u"2"), u"our newer two");
    EXPECT_EQ(*disk.find(u"SPOT", u"3"), u"their three");
    EXPECT_EQ(profile.readFile(u"list.ini", u"SPOT", u"3", u""), u"their three");
    // Nothing left to clear: the file is not replaced.
    const QByteArray before = fileBytes(folder + QStringLiteral("list.ini"));
    struct stat st {};
    ::stat(QFile::encodeName(folder + QStringLiteral("list.ini")).constData(), &st);
    profile.clearFileKeysIfUnchanged(u"list.ini", u"SPOT", {{QStringLiteral("3"), three}});
    struct stat after {};
    ::stat(QFile::encodeName(folder + QStringLiteral("list.ini")).constData(), &after);
    EXPECT_EQ(st.st_ino, after.st_ino);
    EXPECT_EQ(fileBytes(folder + QStringLiteral("list.ini")), before);
    Profile::followEventLoop(false);
}

// A file written in bursts (a band file) reaches the disk a little after
// its first write, all of the burst at once; everything else at the end of
// its pass; all of it when the program quits. A file that does not exist yet
// keeps our keys in the meantime, and another writer's keys stay.
TEST(ProfileCache, BatchedFilesFollowWithinTheirDelay)
{
    testing_support::TempStation station(false);
    const Profile &p = station.profile();
    QDir(station.path()).mkpath(QStringLiteral("Temp"));
    const QString band = station.file(QStringLiteral("Temp/bandmap20.ini"));
    Profile::followEventLoop(true);
    p.setBatched(u"Temp\\bandmap20.ini");
    p.writeFile(u"Temp\\bandmap20.ini", u"20", u"1", u"spot one");
    p.write(u"TRX", u"TEV_TRXCONTROL_FREQUENCY", u"14.0253");
    EXPECT_EQ(p.readFile(u"Temp\\bandmap20.ini", u"20", u"1", u""), u"spot one");   // ours at once
    testing_support::waitUntil([] { return false; }, 20);                               // the pass ends
    EXPECT_TRUE(fileBytes(station.file(QStringLiteral("TEVLOG.INI"))).contains("TEV_TRXCONTROL_FREQUENCY=14.0253"));
    EXPECT_FALSE(QFile::exists(band));
    // Another file appearing in the folder makes the cache look again: our keys stay.
    putBytes(station.file(QStringLiteral("Temp/other.ini")), "[A]\r\nB=c\r\n");
    testing_support::waitUntil([] { return false; }, 20);
    EXPECT_EQ(p.readFile(u"Temp\\bandmap20.ini", u"20", u"1", u""), u"spot one");
    p.writeFile(u"Temp\\bandmap20.ini", u"20", u"2", u"spot two");
    EXPECT_TRUE(testing_support::waitUntil([&] { return fileBytes(band).contains("2=spot two"); }, 2000));
    EXPECT_TRUE(fileBytes(band).contains("1=spot one"));

    // A key written late (one per spot) waits like a batched file's, until a
    // prompt write to the same file takes it along at the end of its pass.
    const QString ini = station.file(QStringLiteral("TEVLOG.INI"));
    p.writeLate(TextKey{u"PR-TNC", u"LAST-TELNET-MULTI", u""}, u"spot one");
    testing_support::waitUntil([] { return false; }, 20);
    EXPECT_FALSE(fileBytes(ini).contains("LAST-TELNET-MULTI"));
    EXPECT_EQ(p.read(u"PR-TNC", u"LAST-TELNET-MULTI", u""), u"spot one");
    p.write(u"TRX", u"TEV_TRXCONTROL_FREQUENCY", u"7.0253");
    testing_support::waitUntil([] { return false; }, 20);
    EXPECT_TRUE(fileBytes(ini).contains("LAST-TELNET-MULTI=spot one"));
    EXPECT_TRUE(fileBytes(ini).contains("TEV_TRXCONTROL_FREQUENCY=7.0253"));

    // Another writer's key in between stays; a quit writes what is pending at once.
    p.writeFile(u"Temp\\bandmap20.ini", u"20", u"3", u"spot three");
    putBytes(band, fileBytes(band) + "HOST=x\r\n");
    Profile::flush();
    EXPECT_TRUE(fileBytes(band).contains("3=spot three"));
    EXPECT_TRUE(fileBytes(band).contains("HOST=x"));
    Profile::followEventLoop(false);
}

TEST(ProfileHelpers, RelativeNamesInWindowsForm)
{
    testing_support::TempStation station(false);
    QDir(station.path()).mkpath(QStringLiteral("contest"));
    putBytes(station.file(QStringLiteral("contest/BandMap20.ini")), "[SPOTS]\r\nS1=x\r\n");
    const Profile &p = station.profile();
    EXPECT_EQ(p.readFile(u"Contest\\bandmap20.ini", u"SPOTS", u"S1", u""), u"x");
    p.writeFile(u"Contest\\bandmap20.ini", u"SPOTS", u"S2", u"y");
    EXPECT_EQ(Profile::readPath(station.file(QStringLiteral("contest/BandMap20.ini")), u"SPOTS", u"S2", u""), u"y");
    // A new file keeps the case it was given.
    p.writeFile(u"Contest\\NewFile.ini", u"A", u"B", u"c");
    EXPECT_TRUE(QFile::exists(station.file(QStringLiteral("contest/NewFile.ini"))));

    // The free helpers work on the process's station.
    setProcessProfile(&p);
    Ini_Write(u"GENERAL", u"CALL", u"DL1ABC");
    EXPECT_EQ(Ini_Read(u"general", u"call", u""), u"DL1ABC");
    EXPECT_EQ(Ini_Read_Int(u"SETUP", u"LATITUDE", 49), 49);
    Ini_Write_File(u"so2r.ini", u"S", u"K", u"5");
    EXPECT_EQ(Ini_Read_File(u"SO2R.INI", u"S", u"K", u""), u"5");
    Ini_Write_Path(station.file(QStringLiteral("x.ini")), u"S", u"K", u"6");
    EXPECT_EQ(Ini_Read_Path(station.file(QStringLiteral("x.ini")), u"S", u"K", u""), u"6");
    EXPECT_TRUE(fileBytes(station.file(QStringLiteral("TEVLOG.INI"))).startsWith("[GENERAL]\r\nCALL=DL1ABC\r\n"));
    setProcessProfile(nullptr);
}

} // namespace
