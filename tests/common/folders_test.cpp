#include "common/folders.h"
#include "tests/harness/harness.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tev;

namespace {

TEST(Folders, ProgramFolderAndSubFolders)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("temp"));   // the host's folder may spell it otherwise
    const ProgramFolders f(dir.path());
    EXPECT_EQ(f.ProgramPath, dir.path() + u'/');
    EXPECT_EQ(f.TempPath, f.ProgramPath + QStringLiteral("temp/"));
    EXPECT_EQ(f.LogPath, f.ProgramPath + QStringLiteral("Log/"));   // not there yet: the given case
    EXPECT_EQ(f.SO2RPath, f.ProgramPath + QStringLiteral("SO2R/"));
    EXPECT_FALSE(f.so2rFolder());
    EXPECT_TRUE(ProgramFolders(dir.path() + QStringLiteral("/so2r")).so2rFolder());
    EXPECT_TRUE(ProgramFolders(QStringLiteral("/x/So2R_station/")).so2rFolder());
}

TEST(Folders, WhereTheProgramFolderComesFrom)
{
    const QString home = qEnvironmentVariable("TEVLOG_HOME");
    qputenv("TEVLOG_HOME", "/tmp/from-env");
    EXPECT_EQ(ProgramFolders::fromArguments({QStringLiteral("sidecar"), QStringLiteral("--folder"), QStringLiteral("/tmp/a")}).ProgramPath,
              u"/tmp/a/");
    EXPECT_EQ(ProgramFolders::fromArguments({QStringLiteral("sidecar"), QStringLiteral("--folder=/tmp/b")}).ProgramPath, u"/tmp/b/");
    EXPECT_EQ(ProgramFolders::fromArguments({QStringLiteral("sidecar")}).ProgramPath, u"/tmp/from-env/");
    qunsetenv("TEVLOG_HOME");
    EXPECT_EQ(ProgramFolders::fromArguments({QStringLiteral("sidecar")}).ProgramPath,
              QCoreApplication::applicationDirPath() + u'/');
    if (!home.isEmpty())
        qputenv("TEVLOG_HOME", home.toLocal8Bit());
}

TEST(Folders, WindowsNamesResolveWithoutRegardToCase)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("Temp/Sub"));
    QFile(dir.filePath(QStringLiteral("Temp/Sub/BandMap20.ini"))).open(QIODevice::WriteOnly);
    const ProgramFolders f(dir.path());
    struct Case { const char *given; QString expected; };
    const Case cases[] = {
        {"Temp\\Sub\\BandMap20.ini", f.ProgramPath + QStringLiteral("Temp/Sub/BandMap20.ini")},
        {"TEMP\\sub\\bandmap20.INI", f.ProgramPath + QStringLiteral("Temp/Sub/BandMap20.ini")},
        {"temp/SUB/new.ini", f.ProgramPath + QStringLiteral("Temp/Sub/new.ini")},
        {"temp\\NewFolder\\x.ini", f.ProgramPath + QStringLiteral("Temp/NewFolder/x.ini")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(f.resolve(QString::fromLatin1(c.given)), c.expected) << c.given;
    EXPECT_EQ(resolvePath(dir.path() + QStringLiteral("/TEMP/SUB")), dir.path() + QStringLiteral("/Temp/Sub"));
}

TEST(Folders, BareFileNames)
{
    struct Case { const char16_t *name; bool bare; };
    const Case cases[] = {{u"english3.lan", true}, {u"update.txt", true}, {u"", false},      {u"..", false},
                          {u".", false},           {u"../x", false},      {u"a/b", false},  {u"a\\b", false},
                          {u"/etc/passwd", false}, {u"C:x", false}};
    for (const Case &c : cases)
        EXPECT_EQ(isBareFileName(c.name), c.bare) << QStringView(c.name).toString().toStdString();
}

} // namespace
