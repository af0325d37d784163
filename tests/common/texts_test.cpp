// Language texts, the error box texts, waiting, file helpers, headless boxes.
#include "common/errors.h"
#include "common/folders.h"
#include "common/language.h"
#include "common/logging.h"
#include "common/messagebox.h"
#include "common/profile.h"
#include "common/utilities.h"
#include "tests/harness/harness.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace tev;
using testing_support::TempStation;

namespace {

// With the station as set up, key 330 of section TEXT yields its text from the language file,
// while a key the file lacks, such as 999, returns the caller's default unchanged.
TEST(LanguageText, FromTheFileTheHostNames)
{
    TempStation station;
    const Profile &p = station.profile();
    EXPECT_EQ(Language_Text(p, u"TEXT", u"330", u"No Text 330"), u"Width CW (kHz)");
    EXPECT_EQ(Language_Text(p, u"TEXT", u"999", u"NT 999"), u"NT 999");

    // The file name is read afresh on every call.
    Profile::writePath(station.file(QStringLiteral("Language/deutsch.lan")), u"TEXT", u"330", u"Rufzeichenpr\u00fcfung");
    // The language file is written before GENERAL/LANGUAGE points at it, so the very next call
    // already reads the new file, and currentLanguageFile reports the name just set.
    station.write(QStringLiteral("GENERAL"), QStringLiteral("LANGUAGE"), QStringLiteral("deutsch.lan"));
    EXPECT_EQ(Language_Text(p, u"TEXT", u"330", u"No Text 330"), QStringLiteral("Rufzeichenpr\u00fcfung"));
    EXPECT_EQ(currentLanguageFile(), u"deutsch.lan");

    // A missing file, or a name that leaves the language folder, gives the defaults.
    station.write(QStringLiteral("GENERAL"), QStringLiteral("LANGUAGE"), QStringLiteral("missing.lan"));
    EXPECT_EQ(Language_Text(p, u"TEXT", u"330", u"No Text 330"), u"No Text 330");
    // secret.lan really exists one folder above the language folder and holds a value for key 330,
    // so the default that follows shows the name is refused, not merely unresolved.
    Profile::writePath(station.file(QStringLiteral("secret.lan")), u"TEXT", u"330", u"leaked");
    station.write(QStringLiteral("GENERAL"), QStringLiteral("LANGUAGE"), QStringLiteral("../secret.lan"));
    EXPECT_EQ(Language_Text(p, u"TEXT", u"330", u"No Text 330"), u"No Text 330");
}

TEST(ErrorText, TheThreeForms)
{
    // The Long form separates its parts with a lone CR and writes the place as "of Formular" plus
    // the Where wording, so a module reads "Formular Modul Haupt" and a form "Formular Formular
    // DummyForm1". Short keeps only the values. OneLine puts the procedure first, then the place
    // without "Formular", and the line last.
    EXPECT_EQ(errorText(ErrorStyle::Long, 53, u"File not found", u"Main", Where::module(QStringLiteral("Haupt")), u"x.cpp:7"),
              QStringLiteral("Error 53 (File not found)\r in Line: x.cpp:7\rof Formular Modul Haupt\rin procedure Main"));
    EXPECT_EQ(errorText(ErrorStyle::Long, 5, u"d", u"FensterMinimierenMaximieren", Where::form(QStringLiteral("DummyForm1")), u"1"),
              QStringLiteral("Error 5 (d)\r in Line: 1\rof Formular Formular DummyForm1\rin procedure FensterMinimierenMaximieren"));
    EXPECT_EQ(errorText(ErrorStyle::Short, 5, u"d", u"TevLog_Messages", Where::text(QStringLiteral("Haupt")), u"9"),
              QStringLiteral("Err.5(d)\rLine:9\rHaupt\rTevLog_Messages"));
    EXPECT_EQ(errorText(ErrorStyle::OneLine, 5, u"d", u"Spots_verarbeiten", Where::form(QStringLiteral("BandMap")), u"9"),
              QStringLiteral("Error 5 (d) in procedure Spots_verarbeiten of Formular BandMap in Line: 9"));
    EXPECT_EQ(errorText(ErrorStyle::OneLine, 5, u"d", u"P", Where::module(QStringLiteral("M")), u"9"),
              QStringLiteral("Error 5 (d) in procedure P of Modul M in Line: 9"));
}

TEST(ErrorText, GuardedReportsAndTheCallerGoesOn)
{
    clearRecordedBoxes();
    QTemporaryDir dir;
    const bool ok = guarded(ErrorStyle::Long, u"Proc", Where::module(QStringLiteral("Mod")),
                            [&] { File_Delete(dir.filePath(QStringLiteral("none.txt"))); });
    EXPECT_FALSE(ok);
    ASSERT_EQ(recordedBoxes().size(), 1);
    EXPECT_TRUE(recordedBoxes()[0].contains(u"Error 53 (")) << recordedBoxes()[0].toStdString();
    EXPECT_TRUE(recordedBoxes()[0].contains(u"of Formular Modul Mod | in procedure Proc"));
    // A lambda that does not fail makes guarded return true and adds no box, so the count stays at
    // one.
    EXPECT_TRUE(guarded(ErrorStyle::Short, u"P", Where::text(QStringLiteral("M")), [] {}));
    EXPECT_EQ(recordedBoxes().size(), 1);
}

TEST(MessageBoxes, HeadlessBoxesAnswerAtOnceAndAreRecorded)
{
    clearRecordedBoxes();
    BoxRequest r;
    r.text = QStringLiteral("Overwrite?\rreally");
    r.title = QStringLiteral("T");
    r.buttons = BoxButtons::YesNo;
    r.defaultAnswer = BoxAnswer::No;
    // Without a screen the box returns the request's defaultAnswer at once. The record is "title:
    // text", with the CR again shown as " | ".
    EXPECT_EQ(Message_Box(r), BoxAnswer::No);
    EXPECT_EQ(recordedBoxes(), QStringList{QStringLiteral("T: Overwrite? | really")});
}

// A program's warnings stay in its log file for after the contest: warnings
// and boxes with time and category, not the chatter below them; never
// through a link planted where the log goes; bounded, the older part kept once.
TEST(ProgramLog, WarningsAndBoxesStayBoundedAndNeverThroughALink)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("sidecar.log"));
    // The guard stops the log even when an ASSERT leaves the test early, so later tests do not
    // keep writing into this test's temporary folder.
    const auto stop = qScopeGuard([] { keepProgramLog({}); });
    keepProgramLog(log, 4096);
    qCWarning(lcTrx) << "the radio's port went away";
    qCDebug(lcTrx) << "a poll";
    Message_Box(QStringLiteral("COM3 cannot be opened"), QStringLiteral("TRX"));
    const QStringList lines = QString::fromUtf8(testing_support::fileBytes(log)).split(u'\n', Qt::SkipEmptyParts);
    // Exactly two lines: the qCDebug poll is below what the log keeps, and the box becomes a line
    // of its own.
    ASSERT_EQ(lines.size(), 2) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines[0].contains(u"tev.trx: the radio's port went away")) << lines[0].toStdString();
    // A date and time of 19 characters come first, so the UTC 'Z' lands at index 19.
    EXPECT_EQ(lines[0].indexOf(u'Z'), 19);   // 2026-12-14 18:03:11Z
    EXPECT_TRUE(lines[1].contains(u"box TRX: COM3 cannot be opened")) << lines[1].toStdString();

    // 200 warnings exceed 4096 bytes, so the log rolls over into a ".1" file. Both files stay
    // within the bound, and the newest line is in the current one.
    for (int i = 0; i < 200; ++i)
        qCWarning(lcSpots) << "line" << i;
    EXPECT_LE(QFileInfo(log).size(), 4096);
    EXPECT_LE(QFileInfo(log + QStringLiteral(".1")).size(), 4096);
    EXPECT_TRUE(testing_support::fileBytes(log).contains("line 199"));

    // A link planted in its place: the file it names stays as it was.
    const QString other = dir.filePath(QStringLiteral("TEVLOG.INI"));
    ASSERT_TRUE(testing_support::putBytes(other, "[SETUP]\r\n"));
    // The log is stopped before its file is swapped for a symlink, so the restart has to open the
    // path afresh. The link's target must keep its bytes.
    keepProgramLog({});
    QFile::remove(log);
    ASSERT_TRUE(QFile::link(other, log));
    keepProgramLog(log, 4096);
    qCWarning(lcTrx) << "written nowhere";
    EXPECT_EQ(testing_support::fileBytes(other), "[SETUP]\r\n");
}

TEST(Utilities, WaitKeepsTimersRunning)
{
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);
    QElapsedTimer clock;
    clock.start();
    // Wait_Ms keeps timers running while it waits, so a 10 ms timer ticks at least 3 times in 120
    // ms.
    Wait_Ms(120);
    EXPECT_GE(clock.elapsed(), 120);
    EXPECT_GE(ticks, 3);
}

TEST(Utilities, FilesFoldersAndVersion)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Gone.txt"));
    QFile(file).open(QIODevice::WriteOnly);
    // The delete names the file in another letter case and still removes it. A second delete of
    // the now missing file throws AppError.
    File_Delete(dir.filePath(QStringLiteral("gone.TXT")));
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_THROW(File_Delete(file), AppError);
    // Folder_Exists answers with 1 or 0 rather than a bool, and Windows_Version_Code gives 0 here.
    EXPECT_EQ(Folder_Exists(dir.path()), 1);
    EXPECT_EQ(Folder_Exists(dir.filePath(QStringLiteral("nope"))), 0);
    EXPECT_EQ(Windows_Version_Code(), 0);

    TempStation station;
    // Driver_Key_Cleanup leaves TEMP/WINDOWS at "0" in the station's profile.
    Driver_Key_Cleanup(station.profile());
    EXPECT_EQ(station.read(QStringLiteral("TEMP"), QStringLiteral("WINDOWS")), u"0");
}

TEST(Utilities, TextNumbers)
{
    struct Case { const char16_t *text; double value; };
    // textNumber reads the leading decimal number after blanks. "12.13abc" gives 12.13, and
    // "1.2.3" stops at the second point with 1.2. Text without a digit, a lone "-" included, gives
    // 0.
    const Case cases[] = {{u"14.020", 14.02}, {u"12.13abc", 12.13}, {u"abc", 0}, {u"", 0}, {u" -3.5", -3.5},
                          {u"7.", 7}, {u"1.2.3", 1.2}, {u"-", 0}};
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(textNumber(c.text), c.value) << QStringView(c.text).toString().toStdString();

    struct TimeCase { const char16_t *text; int minute; };   // -1: no time
    // minuteOfDay gives hours times 60 plus minutes, so 12:40 is 12*60+40=760. Hours above 23,
    // minutes above 59, a missing colon, letters, an empty text or a huge digit run such as
    // 99999999999 give no value.
    for (const TimeCase &c : {TimeCase{u"12:40", 760}, TimeCase{u"0:05", 5}, TimeCase{u" 23:59 ", 1439},
                              TimeCase{u":6066666666", -1}, TimeCase{u"99999999999:00", -1}, TimeCase{u"24:00", -1},
                              TimeCase{u"12:60", -1}, TimeCase{u"1240", -1}, TimeCase{u"ab:cd", -1}, TimeCase{u"", -1}})
        EXPECT_EQ(minuteOfDay(c.text).value_or(-1), c.minute) << QStringView(c.text).toString().toStdString();
}

} // namespace
