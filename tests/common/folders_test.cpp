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

// A host under Wine writes drive paths: they reach the files through the prefix's drive links.
TEST(Folders, WineDrivePaths)
{
    QTemporaryDir prefix, elsewhere;
    QDir(prefix.path()).mkpath(QStringLiteral("dosdevices"));
    QDir(prefix.path()).mkpath(QStringLiteral("drive_c/TevLog/Log"));
    QFile(prefix.filePath(QStringLiteral("drive_c/TevLog/Log/Contest.LOG"))).open(QIODevice::WriteOnly);
    QFile::link(QStringLiteral("../drive_c"), prefix.filePath(QStringLiteral("dosdevices/c:")));
    QFile::link(QStringLiteral("/"), prefix.filePath(QStringLiteral("dosdevices/z:")));
    QFile::link(QStringLiteral("../gone"), prefix.filePath(QStringLiteral("dosdevices/d:")));
    const QByteArray before = qgetenv("WINEPREFIX");
    qputenv("WINEPREFIX", prefix.path().toLocal8Bit());
    const QString c = QFileInfo(prefix.filePath(QStringLiteral("drive_c"))).canonicalFilePath();
    const QString other = QFileInfo(elsewhere.path()).canonicalFilePath();
    struct Case { QString given, expected; };
    const Case cases[] = {
        {QStringLiteral("C:\\TEVLOG\\log\\contest.log"), c + QStringLiteral("/TevLog/Log/Contest.LOG")},
        {QStringLiteral("c:/TevLog/Log/new.log"), c + QStringLiteral("/TevLog/Log/new.log")},
        {QStringLiteral("Z:") + QString(other).replace(u'/', u'\\') + QStringLiteral("\\x.ini"), other + QStringLiteral("/x.ini")},
        {QStringLiteral("D:\\x.ini"), QStringLiteral("D:/x.ini")},   // a drive whose folder is gone
        {QStringLiteral("Q:\\x.ini"), QStringLiteral("Q:/x.ini")},   // a drive the prefix does not have
    };
    for (const Case &k : cases)
        EXPECT_EQ(resolvePath(k.given), k.expected) << k.given.toStdString();
    // Not taken for a name in the program folder.
    const ProgramFolders f(elsewhere.path());
    EXPECT_EQ(f.resolve(u"C:\\TevLog\\Log\\CONTEST.log"), c + QStringLiteral("/TevLog/Log/Contest.LOG"));
    EXPECT_EQ(f.resolve(u"Log\\c.log"), f.ProgramPath + QStringLiteral("Log/c.log"));
    if (before.isNull())
        qunsetenv("WINEPREFIX");
    else
        qputenv("WINEPREFIX", before);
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
