// The host's file commands and window sets: code 1 (loose files into their
// folders), 2 (the network folders emptied), 25 (the SO2R installation, from
// which a second sidecar runs as the second radio), 26 and 27 (window sets).
#include "common/platform/windowbus.h"
#include "sidecar/core/stationwindows.h"
#include "sidecar/core/windowsets.h"
#include "sidecar/station/housekeeping.h"
#include "tests/harness/harness.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QWidget>

#include <gtest/gtest.h>

using namespace tev;
using namespace testing_support;

namespace {

// Lists every file and folder under root relative to it, folders with a trailing "/" and files
// followed by a space and their size, so a 4-byte Backup/keep.bak reads "Backup/keep.bak 4"; the
// space is what a later filter uses to keep only files.
QStringList tree(const QString &root)
{
    QStringList out;
    QDirIterator it(root, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        out << QDir(root).relativeFilePath(path) + (it.fileInfo().isDir() ? QStringLiteral("/") : QStringLiteral(" ") + QString::number(it.fileInfo().size()));
    }
    // Sorted so two snapshots compare equal whatever order the iterator visits entries in.
    out.sort();
    return out;
}

TEST(FilePatterns, MatchAsWindowsDoes)
{
    struct Case {
        const char *pattern, *name;
        bool match;
    };
    // Matching ignores case, "*.*" also takes names with no dot ("README", "master"), "?" stands
    // for exactly one character, and an extension pattern must cover the whole extension, so "*.2"
    // refuses "x.20".
    const Case cases[] = {
        {"*.log", "contest.LOG", true},      {"*abrillo.log", "Cabrillo.log", true}, {"*abrillo.log", "contest.log", false},
        {"*.*", "README", true},             {"master*.*", "master", true},          {"master*.*", "MASTER.SCP", true},
        {"a*.ini", "bandmap.ini", false},    {"*.pr*", "spot.pri", true},            {"*.pr*", "spot.in", false},
        {"UnInst*.log", "uninst0.log", true}, {"cty*File.dat", "ctyCQFile.dat", true}, {"*.2", "x.20", false},
        {"*_CW.*", "WAE_CW.sum", true},      {"?.txt", "ab.txt", false},             {"*.exe", "sidecar", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(filePatternMatch(QString::fromLatin1(c.pattern), QString::fromLatin1(c.name)), c.match) << c.pattern << " " << c.name;
}

TEST(FileCommands, LooseFilesFindTheirFoldersAndNoNewerFileIsLost)
{
    TempStation st(false);
    const QString p = st.path();
    // Each loose file holds its own name as content, so where it lands is checked by bytes rather
    // than by name alone.
    for (const char *name : {"contest.log", "cabrillo.log", "UnInst0.log", "german.lan", "spots.bak", "cq.adi", "x.rx",
                             "ctyCQFile.dat", "contest.cal", "WAE.20", "contest_CW.sum", "notes.txt", "TevBandMap.exe", "TRXSetup.ini"})
        putBytes(p + QString::fromLatin1(name), name);
    // A newer log already in Log: the loose one is older and goes to Backup.
    QDir().mkpath(p + QStringLiteral("Log"));
    putBytes(p + QStringLiteral("Log/old.log"), "newer one");
    putBytes(p + QStringLiteral("old.log"), "older one");
    {
        // Backdating the loose old.log by a day makes the copy already in Log the newer one, so
        // the move must keep that copy and send the loose one to Backup instead of overwriting.
        QFile older(p + QStringLiteral("old.log"));
        ASSERT_TRUE(older.open(QIODevice::ReadWrite));
        ASSERT_TRUE(older.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
    }
    QStringList notes;
    Dateien_in_die_richtigen_Verzeichnisse_verschieben(st.folders(), [&](const QString &n) { notes << n; });

    struct Where {
        const char *file;
        const char *content;
    };
    // UnInst0.log and notes.txt stay in the root; a ".log" ending alone does not send a file to
    // Log.
    const Where expected[] = {
        {"Log/contest.log", "contest.log"}, {"Contest/cabrillo.log", "cabrillo.log"}, {"UnInst0.log", "UnInst0.log"},
        {"Language/german.lan", "german.lan"}, {"Backup/spots.bak", "spots.bak"}, {"Adif/cq.adi", "cq.adi"},
        {"Log/x.rx", "x.rx"}, {"Temp/ctyCQFile.dat", "ctyCQFile.dat"}, {"Temp/contest.cal", "contest.cal"},
        {"Contest/WAE.20", "WAE.20"}, {"Contest/contest_CW.sum", "contest_CW.sum"}, {"notes.txt", "notes.txt"},
        {"Log/old.log", "newer one"}, {"Backup/old.log", "older one"},
    };
    for (const Where &w : expected)
        EXPECT_EQ(fileBytes(p + QString::fromLatin1(w.file)), QByteArray(w.content)) << w.file;
    // Moved files must be gone from the root, TevBandMap.exe and TRXSetup.ini are deleted
    // outright, and UnInst0.log must not reach Log.
    for (const char *gone : {"contest.log", "Log/UnInst0.log", "TevBandMap.exe", "TRXSetup.ini", "old.log"})
        EXPECT_FALSE(QFile::exists(p + QString::fromLatin1(gone))) << gone;
    // Every standard folder exists afterwards, including Wav and Update, which no file went into.
    for (const char *folder : {"Language", "Log", "Temp", "Backup", "Wav", "Contest", "Update", "Network", "Adif", "Setup"})
        EXPECT_TRUE(QDir(p + QString::fromLatin1(folder)).exists()) << folder;
    EXPECT_EQ(notes.first(), u"Move files in directorys");
    EXPECT_TRUE(notes.contains(u"Delete old unused files"));

    // Code 2: only the four patterns go, in Network and its twelve boxes.
    for (const char *name : {"Network/online.net", "Network/3/a.out", "Network/3/b.in", "Network/12/c.pri", "Network/3/keep.mgo"}) {
        QDir().mkpath(QFileInfo(p + QString::fromLatin1(name)).path());
        putBytes(p + QString::fromLatin1(name), "x");
    }
    Network_Files_Delete(st.folders(), [](const QString &) {});
    // The filter keeps only file entries, so of five files only keep.mgo (one byte) survives;
    // online.net, a.out, b.in and c.pri are deleted.
    EXPECT_EQ(tree(p + QStringLiteral("Network")).filter(u" "), QStringList{"3/keep.mgo 1"});
    // Numbered folders remain or are created even though nothing was put into 7.
    EXPECT_TRUE(QDir(p + QStringLiteral("Network/7")).exists());
}

TEST(FileCommands, TheSo2rFolderIsTheSameTwiceAndItsSidecarIsTheSecondRadio)
{
    TempStation st;   // the demo's folder: INI files, Language, master.dat ...
    const QString p = st.path();
    writeSmallCountryFiles(st.folders().TempPath);
    st.write(QStringLiteral("GENERAL"), QStringLiteral("CALL"), QStringLiteral("DL7TEV"));
    st.write(QStringLiteral("NETWORK"), QStringLiteral("SO2R-ENABLED"), QStringLiteral("1"));
    // Flushed so the SO2R setup reads the call and the enabled switch from disk.
    Profile::flush();
    auto none = [](const QString &) {};
    SO2Rdateien_einrichten(st.folders(), none);
    const QString so2r = p + QStringLiteral("SO2R/");
    EXPECT_EQ(Profile::readPath(so2r + QStringLiteral("TevLog.ini"), u"GENERAL", u"CALL", u""), u"DL7TEV");
    // The copied INI is changed for the second radio: station number 2 and a master path back to
    // the main folder.
    EXPECT_EQ(Profile::readPath(so2r + QStringLiteral("TevLog.ini"), u"NETWORK", u"STATIONNUMBER", u""), u"2");
    EXPECT_EQ(Profile::readPath(so2r + QStringLiteral("TevLog.ini"), u"NETWORK", u"MASTER-PATH", u""), p);
    EXPECT_EQ(Profile::readPath(so2r + QStringLiteral("TevLog.ini"), u"NETWORK", u"SO2R-ENABLED", u""), u"1");
    // The first cty* file of the main Temp folder is copied into the SO2R Temp folder.
    EXPECT_TRUE(QFile::exists(so2r + QStringLiteral("Temp/") + QDir(st.folders().TempPath).entryList({QStringLiteral("cty*")}).value(0)));
    const QStringList first = tree(so2r);

    // Again, with a stale copy and a file of the second radio's own log: the same tree.
    putBytes(so2r + QStringLiteral("SO2Rsidecar.exe"), "stale");
    // A second run must give the same tree: the stale executable is replaced, Log/second.log is
    // not kept, and only Backup content survives.
    putBytes(so2r + QStringLiteral("Log/second.log"), "x");
    putBytes(so2r + QStringLiteral("Backup/keep.bak"), "kept");
    SO2Rdateien_einrichten(st.folders(), none);
    QStringList second = tree(so2r);
    second.removeAll(QStringLiteral("Backup/keep.bak 4"));
    EXPECT_EQ(second, first);
    EXPECT_EQ(fileBytes(so2r + QStringLiteral("Backup/keep.bak")), "kept");
    // Neither staging folder is left behind after the rebuild.
    EXPECT_FALSE(QDir(p + QStringLiteral("SO2R.new")).exists());
    EXPECT_FALSE(QDir(p + QStringLiteral("SO2R.old")).exists());

    // Our programs run from it with --folder: this sidecar is the second radio.
    ProgramRun radio2(QStringLiteral("sidecar"), {QStringLiteral("--folder"), so2r});
    // The SO2R copy starts first and must create DummyForm2; on timeout its recorded message boxes
    // are printed.
    ASSERT_TRUE(waitUntil([] { return platform::windowExists(u"DummyForm2"); }, 10000)) << radio2.boxes().join(u'\n').toStdString();
    ProgramRun radio1(QStringLiteral("sidecar"), {QStringLiteral("--folder"), p});
    ASSERT_TRUE(waitUntil([] { return platform::windowExists(u"DummyForm1"); }, 10000));
    // With both running, each has its own window, so the two sidecars run side by side.
    EXPECT_TRUE(platform::windowExists(u"DummyForm2"));
    for (const char16_t *w : {u"DummyForm1", u"DummyForm2"})
        ASSERT_TRUE(platform::postMessage(QStringView(w), 2053, 255));
    // Posted messages are flushed before waiting, else the exits could time out.
    platform::flushPosted();
    EXPECT_TRUE(radio1.waitForExit(10000));
    EXPECT_TRUE(radio2.waitForExit(10000));
}

TEST(WindowSets, SavedAndRestoredForTheOpenWindows)
{
    TempStation st(false);
    Station station{st.folders(), st.profile()};
    StationWindows ui{station};
    // Each factory creates a top-level QWidget named after its key, so geometry can be set and
    // read back per window.
    for (const QString name : {"BandMap", "PR_Form", "ZoneCheck"})
        ui.windows.registerWindow(name, [name] {
            auto *w = new QWidget(nullptr, Qt::Window);
            w->setObjectName(name);
            return w;
        });
    // installHousekeeping fills commandActions; 26 saves the window set and 27 restores it.
    installHousekeeping(ui);
    const QString setFile = st.file(QStringLiteral("Setup/contest.wsi"));
    QDir().mkpath(st.file(QStringLiteral("Setup")));

    // No file named: nothing written.
    ui.windows.open(u"ZoneCheck");
    ui.windows.window(u"ZoneCheck")->setGeometry(40, 50, 200, 150);
    ui.commandActions[26]();
    EXPECT_FALSE(QFile::exists(setFile));

    // Only the zone check open: only its four keys.
    st.write(QStringLiteral("TEMP"), QStringLiteral("WINDOWSETUPINIFILE"), setFile);
    Profile::flush();
    ui.commandActions[26]();
    const QByteArray onlyZone = fileBytes(setFile);
    EXPECT_TRUE(onlyZone.contains("ZONECHECK.TOP=") && onlyZone.contains("ZONECHECK.WIDTH=")) << onlyZone.toStdString();
    // A closed window contributes no keys.
    EXPECT_FALSE(onlyZone.contains("BANDMAP"));
    // Removed so the next save starts from an empty file.
    QFile::remove(setFile);

    // The band map and the cluster window saved, moved away, restored.
    ui.windows.open(u"BandMap");
    ui.windows.open(u"PR_Form");
    QWidget *map = ui.windows.window(u"BandMap"), *cluster = ui.windows.window(u"PR_Form");
    map->setGeometry(60, 40, 120, 300);
    cluster->setGeometry(200, 250, 300, 200);
    // The condition is never true, so this just runs the event loop for 100 ms; the places read
    // next are those the window system applied, not the requested numbers.
    waitUntil([] { return false; }, 100);
    const QRect mapPlace = map->geometry(), clusterPlace = cluster->geometry();
    ui.commandActions[26]();
    map->setGeometry(10, 10, 100, 100);
    cluster->setGeometry(20, 20, 100, 100);
    ui.commandActions[27]();
    EXPECT_EQ(map->geometry(), mapPlace) << map->geometry().x() << "," << map->geometry().width();
    EXPECT_EQ(cluster->geometry(), clusterPlace) << cluster->geometry().x() << "," << cluster->geometry().width();
    // Saving also writes the band map's place into bandmap.ini under SETUP1.
    EXPECT_FALSE(Profile::readPath(st.file(QStringLiteral("bandmap.ini")), u"SETUP1", u"BANDMAP.LEFT", u"").isEmpty());

    // A set without band map keys leaves bandmap.ini alone and still places the open map from it.
    const QByteArray bandmapIni = fileBytes(st.file(QStringLiteral("bandmap.ini")));
    // A set holding only a zone check key, with no band map keys.
    putBytes(setFile, "[LASTSETUP]\r\nZONECHECK.TOP=600\r\n");
    map->setGeometry(10, 10, 100, 100);
    ui.commandActions[27]();
    EXPECT_EQ(fileBytes(st.file(QStringLiteral("bandmap.ini"))), bandmapIni);
    // The open map returns to its saved place, taken from the untouched bandmap.ini.
    EXPECT_EQ(map->geometry(), mapPlace);
}

} // namespace
