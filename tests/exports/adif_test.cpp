// The ADIF export from the host's log: a table of log lines against a golden
// file, the demo log's export read by tcadif (a strict reader, node), and
// the failures that must leave the old file whole.
#include "sidecar/exports/adif.h"
#include "tests/exports/logline.h"
#include "tests/harness/harness.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tev;
using F = tev::LogField;

namespace {

void writeLog(const QString &path, const QStringList &lines)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    for (int i = 0; i < kLogHeaderLines; ++i)
        f.write("header\r\n");
    for (const QString &l : lines)
        f.write(l.toLatin1() + "\r\n");
}

// tcadif's verdict on a file: "N QSOs", or its complaint.
QString strictReader(const QString &adi)
{
    QProcess node;
    node.start(QStringLiteral("node"), {QStringLiteral(TEVLOG_SOURCE_DIR "/tools/adifcheck/check.js"), adi});
    if (!node.waitForFinished(30000))
        return QStringLiteral("node did not run (scripts/install-deps installs it and tcadif)");
    return QString::fromUtf8(node.readAllStandardOutput() + node.readAllStandardError()).trimmed();
}

const QStringList &tableLog()
{
    static const QStringList lines{
        // A DOK contest (118): the DOK after the dash; the exchange no number.
        logLine({{F::QsoNumber, "1"}, {F::Callsign, "DL1ABC"}, {F::Date, "28.11.2026"}, {F::Time, "00:04"}, {F::Band, "160"},
                 {F::RstReceived, "599"}, {F::RstSent, "599"}, {F::CqZone, "14"}, {F::CountryPrefix, "DL"},
                 {F::WpxPrefix, "DL1"}, {F::SentExchange, "001"}, {F::Frequency, "1810.47"}, {F::ItuZone, "28"},
                 {F::Mode, "CW"}, {F::ReceivedExchange, "59-B01"}, {F::Locator, "JO62QM"}}),
        // Deleted.
        logLine({{F::QsoNumber, "2"}, {F::Callsign, "DL2XX"}, {F::Date, "28.11.2026"}, {F::Time, "00:05"}, {F::Band, "80"},
                 {F::Mode, "CW"}, {F::Comment, "*DELETED*"}}),
        // Before the from-date.
        logLine({{F::QsoNumber, "3"}, {F::Callsign, "OK1AB"}, {F::Date, "27.11.2026"}, {F::Time, "23:59"}, {F::Band, "40"},
                 {F::Mode, "CW"}}),
        // 70 cm and 2 m; the frequency in kHz, and in MHz with its points.
        logLine({{F::QsoNumber, "4"}, {F::Callsign, "OE3XYZ"}, {F::Date, "28.11.2026"}, {F::Time, "08:00"}, {F::Band, "70"},
                 {F::Mode, "USB"}, {F::Frequency, "432100.00"}, {F::CqZone, "99"}, {F::Continent, "EU"}}),
        logLine({{F::QsoNumber, "5"}, {F::Callsign, "S51A"}, {F::Date, "28.11.2026"}, {F::Time, "08:10"}, {F::Band, "2"},
                 {F::Mode, "FM"}, {F::Frequency, "144.300.00"}, {F::Iota, "XX123"}}),
        // Odd frequencies: 14.025.50 is 14.025 MHz; "7" and noise are no frequency.
        logLine({{F::QsoNumber, "6"}, {F::Callsign, "G4ABC"}, {F::Date, "28.11.2026"}, {F::Time, "09:00"}, {F::Band, "20"},
                 {F::Mode, "LSB"}, {F::Frequency, "14.025.50"}, {F::Iota, "EU005"}, {F::Name, "J\u00fcrgen"}}),
        logLine({{F::QsoNumber, "7"}, {F::Callsign, "F5XX"}, {F::Date, "28.11.2026"}, {F::Time, "09:01"}, {F::Band, "20"},
                 {F::Mode, "CW"}, {F::Frequency, "7"}, {F::Qth, "Stra\u00dfburg"}}),
        // States and provinces; a state column of another country is not written.
        logLine({{F::QsoNumber, "8"}, {F::Callsign, "K1AB"}, {F::Date, "28.11.2026"}, {F::Time, "10:00"}, {F::Band, "15"},
                 {F::Mode, "RTTY"}, {F::CountryPrefix, "K"}, {F::State, "MA"}, {F::SentExchange, "14"},
                 {F::ReceivedExchange, "5"}}),
        logLine({{F::QsoNumber, "9"}, {F::Callsign, "VE3AB"}, {F::Date, "28.11.2026"}, {F::Time, "10:01"}, {F::Band, "10"},
                 {F::Mode, "CW"}, {F::CountryPrefix, "VE"}, {F::State, "ON"}}),
        logLine({{F::QsoNumber, "10"}, {F::Callsign, "DK2ZZ"}, {F::Date, "28.11.2026"}, {F::Time, "10:02"}, {F::Band, "6"},
                 {F::Mode, "CW"}, {F::CountryPrefix, "DL"}, {F::State, "NRW"}, {F::ReceivedExchange, "59"}}),
        // No QSO: no date.
        logLine({{F::QsoNumber, "11"}, {F::Callsign, "N0DATE"}, {F::Time, "10:03"}, {F::Band, "20"}, {F::Mode, "CW"}}),
    };
    return lines;
}

TEST(AdifExport, TheTableGivesTheGoldenFileThatAStrictReaderTakes)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("TEST.log")), adi = dir.filePath(QStringLiteral("Adif/TEST.adi"));
    writeLog(log, tableLog());
    adif::ExportOptions o;
    o.contest = 118;
    o.fromDate = QStringLiteral("20261128");
    o.version = QStringLiteral("V2.10");
    o.comment = QStringLiteral("CQWW Contest");
    const adif::ExportResult r = adif::exportLog(log, adi, o);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.records, 8);
    const QString golden = QStringLiteral(TEVLOG_SOURCE_DIR "/tests/exports/golden/table.adi");
    if (testing_support::fileBytes(adi) != testing_support::fileBytes(golden)) {
        QFile::copy(adi, QStringLiteral("table.adi.actual"));   // beside the test, to compare and take over
        ADD_FAILURE() << "the export differs from " << golden.toStdString() << ":\n" << testing_support::fileBytes(adi).toStdString();
    }
    EXPECT_EQ(strictReader(adi), u"8 QSOs");

    // Exchange switch off: neither STX nor SRX; IOTA from the exchange in contest 122.
    o.fields.exchange = false;
    o.contest = 122;
    const QString iota = logLine({{F::Callsign, "IS0A"}, {F::Date, "28.11.2026"}, {F::Time, "11:00"}, {F::Band, "20"},
                                  {F::Mode, "CW"}, {F::SentExchange, "001"}, {F::ReceivedExchange, "599 EU005"}});
    EXPECT_EQ(adif::exportRecord(iota, o),
              u"<CALL:4>IS0A <QSO_DATE:8>20261128 <TIME_ON:4>1100 <TIME_OFF:4>1100 <MODE:2>CW <BAND:3>20M "
              u"<IOTA:6>EU-005 <COMMENT:12>CQWW Contest <EOR>\r\n");
}

TEST(AdifExport, TheDemoLogPassesTheStrictReader)
{
    testing_support::TempStation station;
    QTemporaryDir dir;
    const QString adi = dir.filePath(QStringLiteral("CQWW2026CW.adi"));
    adif::ExportOptions o;
    o.fromDate = QStringLiteral("20070101");
    o.version = QStringLiteral("V1.0");
    const adif::ExportResult r = adif::exportLog(station.folders().LogPath + QStringLiteral("CQWW2026CW.log"), adi, o);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_GT(r.records, 300);
    EXPECT_EQ(strictReader(adi), QStringLiteral("%1 QSOs").arg(r.records));
}

// A log cut off in its last line (the host ended in the middle of a write)
// exports every whole QSO and not the half line, and says so.
// A PSK31 QSO is MODE PSK with SUBMODE PSK31 (ADIF's mode list), with the
// frequency the log holds.
TEST(AdifExport, ThePsk31SubmodeAndEveryDigitOfTheFrequency)
{
    adif::ExportOptions o;
    o.fromDate = QStringLiteral("20070101");
    o.fields.frequency = true;
    const QString line = logLine({{F::Callsign, "OH2BH"}, {F::Date, "28.11.2026"}, {F::Time, "11:00"}, {F::Band, "20"},
                                  {F::Mode, "PSK31"}, {F::Frequency, "14070.15"}});
    EXPECT_EQ(adif::exportRecord(line, o),
              u"<CALL:5>OH2BH <QSO_DATE:8>20261128 <TIME_ON:4>1100 <TIME_OFF:4>1100 <MODE:3>PSK <SUBMODE:5>PSK31 "
              u"<BAND:3>20M <FREQ:8>14.07015 <EOR>\r\n");
}

TEST(AdifExport, AHalfLineAtTheEndIsNoQso)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("TEST.log")), adi = dir.filePath(QStringLiteral("TEST.adi"));
    auto qso = [](const char *call) {
        return logLine({{F::QsoNumber, "1"}, {F::Callsign, call}, {F::Date, "28.11.2026"}, {F::Time, "00:04"},
                        {F::Band, "40"}, {F::Mode, "CW"}, {F::Frequency, "7025.10"}});
    };
    adif::ExportOptions o;
    o.fromDate = QStringLiteral("20070101");
    o.fields.frequency = true;
    writeLog(log, {qso("DL1ABC"), qso("K1AB")});
    adif::ExportResult r = adif::exportLog(log, adi, o);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.records, 2);
    EXPECT_FALSE(r.cutOffLine);

    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write(qso("OH2BH").left(120).toLatin1());   // call, date, time; no mode, no frequency, no line break
    f.close();
    r = adif::exportLog(log, adi, o);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.records, 2);
    EXPECT_TRUE(r.cutOffLine);
    EXPECT_FALSE(testing_support::fileBytes(adi).contains("OH2BH"));
}

TEST(AdifExport, AFailureNeverReplacesTheOldFile)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("TEST.log")), adi = dir.filePath(QStringLiteral("TEST.adi"));
    writeLog(log, tableLog());
    QFile old(adi);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the old export\r\n");
    old.close();
    adif::ExportOptions o;
    for (const char *bad : {"", "2026", "20261332", "28.11.2026"}) {
        o.fromDate = QLatin1String(bad);
        const adif::ExportResult r = adif::exportLog(log, adi, o);
        EXPECT_FALSE(r.ok) << bad;
        EXPECT_FALSE(r.error.isEmpty());
    }
    o.fromDate = QStringLiteral("20261128");
    EXPECT_FALSE(adif::exportLog(dir.filePath(QStringLiteral("MISSING.log")), adi, o).ok);
    // A folder where the file should be: the write fails.
    QDir().mkpath(dir.filePath(QStringLiteral("taken.adi")));
    EXPECT_FALSE(adif::exportLog(log, dir.filePath(QStringLiteral("taken.adi")), o).ok);
    EXPECT_EQ(testing_support::fileBytes(adi), "the old export\r\n");
}

TEST(AdifExport, ValuesInTheirAdifForm)
{
    using Convert = QString (*)(QStringView);
    const std::pair<Convert, std::vector<std::pair<const char *, const char *>>> tables[] = {
        {adif::adifBand, {{"160", "160M"}, {"70", "70CM"}, {"2", "2M"}, {"23", ""}, {"", ""}}},
        {adif::adifMode, {{"CW", "CW"}, {"USB", "SSB"}, {"LSB", "SSB"}, {"RTTY", "RTTY"}, {"PSK31", "PSK"}, {"DIGI", ""}}},
        {adif::adifSubmode, {{"PSK31", "PSK31"}, {"CW", ""}, {"PSK", ""}}},
        // Every digit the log holds, in MHz: nothing cut to whole kHz.
        {adif::adifFrequency, {{"1810.47", "1.81047"}, {"   432100.00  ", "432.10000"}, {"144.300.00", "144.30000"},
                               {"14.025.50", "14.02550"}, {"14.025", "14.025"}, {"14025", "14.025"},
                               {"7", ""}, {"abc", ""}, {"14.0x5", ""}, {"0.000", ""}, {"1.2.3.4", ""}}},
        {adif::adifIota, {{"EU005", "EU-005"}, {"EU-05", ""}, {"AX123", ""}}},
        {adif::IOTA_aus_String_holen, {{"599 eu005", "eu005"}, {"599 005", ""}}},
        {adif::DOK_aus_String_holen, {{"59-B01", "B01"}, {"59B01", ""}}},
        {adif::adifDate, {{"28.11.2026", "20261128"}, {"29.02.2026", ""}, {"28-11-2026", ""}}},
        {adif::adifTime, {{"00:04", "0004"}, {"24:00", ""}}},
        {adif::ascii, {{" Fran\u00e7ois \u00d8st\u00e5\u20ac ", "Francois Osta"}, {"Stra\u00dfburg\t", "Strassburg"}}},
    };
    for (const auto &[convert, cases] : tables)
        for (const auto &[in, out] : cases)
            EXPECT_EQ(convert(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

} // namespace
