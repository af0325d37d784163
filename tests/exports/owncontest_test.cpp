// The own contest dialog on a real contestsetup.ini, and the call comments
// of a log.
#include "sidecar/core/stationwindows.h"
#include "sidecar/exports/ui/exportwindows.h"
#include "tests/exports/logline.h"
#include "tests/harness/harness.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

using namespace tev;
using F = tev::LogField;

namespace {

// The file's sections by name, each with its bytes.
std::map<QByteArray, QByteArray> sections(const QByteArray &file)
{
    // Splits the file at each line that starts with "[" and gives each section its header line
    // plus the lines after it, with "\n" put back; for "[A]\r\nX=1\r\n" the entry "[A]" holds
    // exactly those bytes, "\r" kept, because only the name is trimmed.
    std::map<QByteArray, QByteArray> out;
    QByteArray name;
    // The last newline is chopped first so that split yields no empty final piece, which would add
    // a stray "\n" to the last section.
    const QByteArray whole = file.endsWith('\n') ? file.chopped(1) : file;
    for (const QByteArray &line : whole.split('\n')) {
        // Lines before any header gather under the empty name, which the comparison below skips.
        if (line.startsWith('['))
            name = line.trimmed();
        out[name] += line + '\n';
    }
    return out;
}

// A temporary station with its windows and the export windows installed; contestFile is
// contestsetup.ini in the station's program folder.
struct Shack {
    testing_support::TempStation folder{false};
    Station station{folder.folders(), folder.profile()};
    StationWindows ui{station};
    Shack() { installExportWindows(ui); }
    QString contestFile() const { return station.folders.ProgramPath + QStringLiteral("contestsetup.ini"); }
};

TEST(OwnContest, SavedSectionReadsBackAndLeavesTheOthersAlone)
{
    Shack s;
    {
        QFile f(s.contestFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // CRLF lines, with the CW own-contest section between two others; it has a "_" before the
        // name, blanks around a point count and a lower-case check entry, each read back below.
        f.write("[CQWW-CW]\r\nMULTIMETHOD=DXCC,ZONE,\r\nEX=ZO\r\n\r\n[OWN-CONTEST-CW]\r\nNAME=_Club Sprint\r\nBAND=40m,80m,\r\n"
                "EX=NB\r\nQSOPOINT1=1\r\nQSOPOINT2= 3 \r\nCHECK=z+,\r\n[WAEDC]\r\nEX=NB\r\n");
    }
    // The bytes before any save, kept to show afterwards that every other section comes back
    // unchanged.
    const QByteArray before = testing_support::fileBytes(s.contestFile());
    s.ui.windows.open(u"ConDef");
    auto *d = qobject_cast<ConDef *>(s.ui.windows.window(u"ConDef"));
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->nameBox()->isEnabled());   // nothing until a mode is chosen

    // CW: what the section holds, the name without its "_".
    d->chooseMode(1);
    EXPECT_EQ(d->nameBox()->text(), u"Club Sprint");
    EXPECT_TRUE(d->bandBox(9)->isChecked());    // 40m
    EXPECT_FALSE(d->bandBox(7)->isChecked());   // 20m
    EXPECT_EQ(d->exchangeOptions()->checkedId(), 1);
    // pointsBox(1) holds QSOPOINT2 without its blanks; pointsBox(2) has no key in the section and
    // shows 0.
    EXPECT_EQ(d->pointsBox(1)->text(), u"3");
    EXPECT_EQ(d->pointsBox(2)->text(), u"0");
    EXPECT_TRUE(d->newZoneBox()->isChecked());
    EXPECT_FALSE(d->newDxccBox()->isChecked());

    // SSB, a new section: a name with line ends and a section header in it, no band, points no number.
    d->chooseMode(0);
    // No OWN-CONTEST-SSB section exists yet, so the dialog offers its default name.
    EXPECT_EQ(d->nameBox()->text(), u"My own definded Contest");
    d->nameBox()->setText(QStringLiteral("Evil\r\n[X]\r\nMODE=1"));
    for (int i = 0; i < 12; ++i)
        d->bandBox(i)->setChecked(false);
    d->pointsBox(0)->setText(QStringLiteral("abc"));
    d->newDxccBox()->setChecked(true);
    d->newZoneBox()->setChecked(true);
    d->save();
    // A point count that is not a number is stored and shown as 0.
    EXPECT_EQ(d->pointsBox(0)->text(), u"0");
    const Profile &p = s.folder.profile();
    auto key = [&](const char16_t *k) { return p.readFile(u"contestsetup.ini", u"OWN-CONTEST-SSB", k, u"-"); };
    // Each CR and LF in the name became one blank and a "_" was put in front, so nothing after it
    // can start a line or a section of its own; the "[X]" check below confirms this.
    EXPECT_EQ(key(u"NAME"), u"_Evil  [X]  MODE=1");
    EXPECT_EQ(key(u"BAND"), u"");
    EXPECT_EQ(key(u"QSOPOINT1"), u"0");
    // With both the DXCC and the zone box checked, save writes these multiplier and check lists
    // together with the MODE and SCOREMETHOD values expected here.
    EXPECT_EQ(key(u"MULTIMETHOD"), u"DXCC-WAE,ZONE,");
    EXPECT_EQ(key(u"CHECK"), u"D+,Z+,");
    EXPECT_EQ(key(u"MODE"), u"999");
    EXPECT_EQ(key(u"SCOREMETHOD"), u"APxAM");
    // Flushed so that the bytes read from disk next hold the save.
    Profile::flush();
    auto after = sections(testing_support::fileBytes(s.contestFile()));
    auto old = sections(before);
    EXPECT_EQ(after.count("[X]"), 0u);
    // Every named section that existed before, the CW one included, must be byte for byte as it
    // was, with its CRLF line ends.
    for (const auto &[name, bytes] : old) {
        if (!name.isEmpty()) {
            EXPECT_EQ(after[name], bytes) << name.toStdString();
        }
    }

    // Read again: no band box checked, the name shown without the "_"; a name with "_" is kept.
    d->chooseMode(0);
    for (int i = 0; i < 12; ++i)
        EXPECT_FALSE(d->bandBox(i)->isChecked());
    // Read back, the stored "_" is dropped again for the display.
    EXPECT_EQ(d->nameBox()->text(), u"Evil  [X]  MODE=1");
    d->nameBox()->setText(QStringLiteral("_Own"));
    d->save();
    // A name typed with its own "_" is stored as typed and does not get a second one.
    EXPECT_EQ(key(u"NAME"), u"_Own");
    d->close();
}

TEST(CallComments, TheQsosWithACommentInFixedColumns)
{
    Shack s;
    s.folder.profile().write(u"LASTSETUP", u"LOGFILE", u"TEST.log");
    QDir().mkpath(s.station.folders.LogPath);
    QFile log(s.station.folders.LogPath + QStringLiteral("TEST.log"));
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    // The log's fixed header lines come first; the QSO lines follow as Latin-1 with CRLF.
    for (int i = 0; i < kLogHeaderLines; ++i)
        log.write("header\r\n");
    log.write(logLine({{F::QsoNumber, "1"}, {F::Callsign, "DL1ABC"}, {F::Date, "28.11.2026"}, {F::Time, "00:04"},
                       {F::Band, "40"}, {F::Mode, "CW"}, {F::SentExchange, "001"}, {F::ReceivedExchange, "14"},
                       {F::Comment, "op Hans, QSL via buro"}})
                  .toLatin1()
              + "\r\n");
    log.write(logLine({{F::QsoNumber, "2"}, {F::Callsign, "K1AB"}, {F::Date, "28.11.2026"}, {F::Time, "00:05"}}).toLatin1() + "\r\n");
    log.close();
    s.ui.windows.open(u"CallKom");
    auto *c = qobject_cast<CallKom *>(s.ui.windows.window(u"CallKom"));
    ASSERT_NE(c, nullptr);
    // Only the QSO with a comment is listed, and its comment shows cut to its first 20 characters,
    // "op Hans, QSL via bur", followed by blanks.
    EXPECT_EQ(c->list()->toPlainText(),
              u"1     28.11.2026  00:04  DL1ABC      40  CW   001   14    op Hans, QSL via bur   ")
        << c->list()->toPlainText().toStdString();
    // The count covers both QSOs, the one without a comment too.
    EXPECT_EQ(c->count()->text(), u"QSO: 2");
    c->close();

    s.folder.profile().write(u"LASTSETUP", u"LOGFILE", u"MISSING.log");
    // Built directly on a log name that has no file, it shows an empty list and a count line
    // saying so.
    CallKom missing(s.ui);
    EXPECT_TRUE(missing.list()->toPlainText().isEmpty());
    EXPECT_TRUE(missing.count()->text().contains(u"not found"));
}

} // namespace
