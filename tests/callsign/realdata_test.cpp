// The evaluation on real data: Debian's country list (cty.dat) imported the
// way the host stand-in does it, and Debian's master call list.
#include "sidecar/callsign/countrytable.h"
#include "sidecar/callsign/evaluation.h"
#include "tests/callsign/reference_evaluation.h"
#include "tests/harness/harness.h"
#include "tools/hostsim/ctyimport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <map>

using namespace tev;

namespace {

const QString &kCtyDat = hostsim::kDebianCtyDat;

const CountryTable &realTable()
{
    static const CountryTable table = hostsim::countryTableFromCtyDat(kCtyDat);
    return table;
}

QStringList masterCalls() { return hostsim::masterCalls(hostsim::kDebianMasterScp); }

TEST(RealCountryList, ImportGivesTheWellKnownEntities)
{
    const CountryTable &table = realTable();
    ASSERT_GT(table.count(), 20000) << "is hamradio-files installed?";
    EvaluationContext here;
    here.latitude = 52;
    here.longitude = -13;
    struct Case { const char *call, *dxcc, *continent, *cq, *country; };
    const Case cases[] = {
        {"DL1ABC", "DL", "EU", "14", "Fed. Rep. of Germany"},
        {"W1AW", "K", "NA", "05", "United States of America"},
        {"JA1ABC", "JA", "AS", "25", "Japan"},
        {"VK2ABC", "VK", "OC", "30", "Australia"},
        {"IT9ABC", "IT9", "EU", "15", "Sicily"},           // a WAE-only entity under its own prefix
        {"AL1XZX", "KL", "NA", "01", "Alaska"},
        {"UA9ABC", "UA9", "AS", "17", "Asiatic Russia"},
        {"4U1VIC", "4U1V", "EU", "15", "Vienna Intl Ctr"}, // an exact callsign
        {"GM3ABC", "GM", "EU", "14", "Scotland"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.call);
        CallsignInfo info;
        info = evaluateCallsign(table, here, QString::fromLatin1(c.call));
        EXPECT_EQ(info.DXCC, QLatin1String(c.dxcc));
        EXPECT_EQ(info.Kontinent, QLatin1String(c.continent));
        EXPECT_EQ(info.CQZone, QLatin1String(c.cq));
        EXPECT_EQ(info.LaenderName, QLatin1String(c.country));
        EXPECT_FALSE(info.Beam.isEmpty());
    }
    // The rules' spelling of entities that cty.dat writes in another case.
    EXPECT_GE(table.findCountry(u"GM/S"), 0);
    EXPECT_GE(table.findCountry(u"JW/B"), 0);
    EXPECT_LT(table.findCountry(u"GM/s"), 0);
}

// Calls the special rules once got wrong on the real list: French islands
// named otherwise in cty.dat, Argentine provinces G and X, two designators,
// and zones of cty.dat's own overrides lost when a rule kept the country.
TEST(RealCountryList, TheSpecialRulesOnRealCalls)
{
    const CountryTable &table = realTable();
    ASSERT_GT(table.count(), 20000) << "is hamradio-files installed?";
    struct Case { const char *call, *dxcc, *country, *cq, *itu; };
    const Case cases[] = {
        {"FR4KR/T", "FR/t", "Tromelin Island", "39", "53"},
        {"FR5LJA/G", "FR/g", "Glorioso Islands", "39", "53"},
        {"FR5ZU/J", "FR/j", "Juan de Nova, Europa", "39", "53"},
        {"LU7SN/G", "LU", "Argentina", "13", "14"},
        {"LU7SN/X", "LU", "Argentina", "13", "14"},
        {"LU7SN/GXX", "LU", "Argentina", "13", "14"},
        {"DL1ABC/P/QRP", "DL", "Fed. Rep. of Germany", "14", "28"},
        {"DL1ABC/QRP/P", "DL", "Fed. Rep. of Germany", "14", "28"},
        {"R1IA", "UA", "European Russia", "17", "20"},     // R1I(17)[20]
        {"AY1V", "LU", "Argentina", "13", "16"},           // AY1V[16]
        {"KG4BIG", "K", "United States of America", "04", "08"},   // =KG4BIG(4)[8]
        {"KG4AC", "KG4", "Guantanamo Bay", "08", "11"},
    };
    EvaluationContext here;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.call);
        const CallsignInfo info = evaluateCallsign(table, here, QString::fromLatin1(c.call));
        EXPECT_EQ(info.DXCC, QLatin1String(c.dxcc));
        EXPECT_EQ(info.LaenderName, QLatin1String(c.country));
        EXPECT_EQ(info.CQZone, QLatin1String(c.cq));
        EXPECT_EQ(info.ITUZone, QLatin1String(c.itu));
    }
}

// The index must answer exactly what a scan in file order answers. A scan of
// only the entries that could match (same length, same first character, in
// file order) is the same scan, fast enough for every prefix of every call.
TEST(RealCountryList, IndexAgreesWithTheScanOnEveryMasterCall)
{
    const CountryTable &table = realTable();
    const QStringList calls = masterCalls();
    ASSERT_GT(calls.size(), 50000) << "is hamradio-files installed?";

    std::map<std::pair<qsizetype, char16_t>, std::vector<int>> candidates;
    for (int i = 0; i < table.count(); ++i) {
        const QStringView key = table.prefix(i);
        candidates[{key.size(), key.isEmpty() ? u'\0' : key[0].unicode()}].push_back(i);
    }
    auto scan = [&](QStringView key) {
        const auto it = candidates.find({key.size(), key.isEmpty() ? u'\0' : key[0].unicode()});
        if (it != candidates.end())
            for (int i : it->second)
                if (table.prefix(i) == key)
                    return i;
        return -1;
    };

    qsizetype checked = 0, differences = 0;
    for (const QString &call : calls) {
        for (const QString &form : {call, call + QStringLiteral("/P"), call + QStringLiteral("/4"), QStringLiteral("PA/") + call}) {
            int longest = -1;   // the longest start that is a key, by the scan
            for (qsizetype k = 1; k <= form.size(); ++k) {
                const QStringView key = QStringView(form).first(k);
                const int scanned = scan(key);
                if (table.findPrefix(key) != scanned && ++differences < 5)
                    ADD_FAILURE() << "index and scan differ on " << key.toString().toStdString();
                if (scanned >= 0)
                    longest = scanned;
                ++checked;
            }
            if (table.findLongestPrefix(form) != longest && ++differences < 5)
                ADD_FAILURE() << "the longest start of " << form.toStdString() << " differs";
        }
    }
    EXPECT_EQ(differences, 0);
    EXPECT_GT(checked, 1000000);

    // And the plain scan over every entry, on a sample.
    for (qsizetype i = 0; i < calls.size(); i += 97)
        for (qsizetype k = 1; k <= calls[i].size(); ++k)
            ASSERT_EQ(table.findPrefix(QStringView(calls[i]).first(k)), table.scanPrefix(QStringView(calls[i]).first(k)))
                << calls[i].toStdString();
}

// Beam and distance do not depend on which calls came before: every master
// call gives the same answer in a sweep forwards as backwards, with another
// own position in between.
TEST(RealCountryList, BeamAndDistanceDoNotDependOnTheOrder)
{
    const CountryTable &table = realTable();
    const QStringList calls = masterCalls();
    if (calls.isEmpty())
        GTEST_SKIP() << "hamradio-files is not installed";
    EvaluationContext berlin, sydney;
    berlin.latitude = 52;
    berlin.longitude = -13;
    sydney.latitude = -34;
    sydney.longitude = -151;
    sydney.kilometres = false;
    std::vector<std::pair<QString, QString>> forwards;
    for (const QString &call : calls) {
        const CallsignInfo info = evaluateCallsign(table, berlin, call);
        forwards.emplace_back(info.Beam, info.Distance);
    }
    EXPECT_TRUE(evaluateCallsign(table, sydney, u"DL1ABC").Distance.endsWith(u" MI"));
    for (qsizetype i = calls.size() - 1; i >= 0; --i) {
        const CallsignInfo info = evaluateCallsign(table, berlin, calls[i]);
        ASSERT_EQ(info.Beam, forwards[std::size_t(i)].first) << calls[i].toStdString();
        ASSERT_EQ(info.Distance, forwards[std::size_t(i)].second) << calls[i].toStdString();
    }
}

// The fast evaluation gives exactly the answers the evaluation gave before
// it was made fast, in every field, for every master call and its portable
// forms, and in another contest with the other distance unit.
TEST(RealCountryList, EvaluationAgreesWithTheReferenceOnEveryMasterCall)
{
    const CountryTable &table = realTable();
    const QStringList calls = masterCalls();
    if (calls.isEmpty())
        GTEST_SKIP() << "hamradio-files is not installed";
    EvaluationContext berlin, wae;
    berlin.latitude = 52;
    berlin.longitude = -13;
    wae.latitude = -34;
    wae.longitude = 58;
    wae.kilometres = false;
    wae.multiMethod = QStringLiteral("DXCC-WAE");
    wae.contestMode = 119;
    auto fields = [](const CallsignInfo &i) {
        return QStringList{i.DXCC, i.WPX, i.CQZone, i.ITUZone, i.Kontinent, i.WAE, i.CallArray, i.LaenderName,
                           i.Nord, i.West, i.Beam, i.Distance};
    };
    qsizetype checked = 0, differences = 0;
    for (int round = 0; round < 2; ++round) {
        const EvaluationContext &context = round == 0 ? berlin : wae;
        const qsizetype step = round == 0 ? 1 : 5;   // the second contest on every fifth call
        for (qsizetype c = 0; c < calls.size(); c += step) {
            const QString &call = calls[c];
            for (const QString &form : {call, call + QStringLiteral("/P"), call + QStringLiteral("/4"),
                                        QStringLiteral("PA/") + call, QStringLiteral("KH6/") + call}) {
                CallsignInfo want;
                reference::evaluateCallsign(table, context, form, want);
                const CallsignInfo got = evaluateCallsign(table, context, form);
                if (fields(got) != fields(want) && ++differences < 5)
                    ADD_FAILURE() << form.toStdString() << ": " << fields(got).join(u'|').toStdString() << " instead of "
                                  << fields(want).join(u'|').toStdString();
                ++checked;
            }
        }
    }
    EXPECT_EQ(differences, 0);
    EXPECT_GT(checked, 450000);
}

TEST(RealCountryList, HostStandInWritesTheEightFiles)
{
    testing_support::TempStation station(false);
    testing_support::ProgramRun import(QStringLiteral("hostsim"), {QStringLiteral("cty"), QStringLiteral("import"), kCtyDat, station.path()});
    ASSERT_TRUE(import.waitForExit(30000));
    ASSERT_EQ(import.exitCode(), 0);
    const CountryLoad load = readCountryFiles(station.folders().TempPath);
    EXPECT_TRUE(load.failure.isEmpty());
    ASSERT_EQ(load.table.count(), realTable().count());
    for (int i = 0; i < load.table.count(); i += 101) {
        const CountryEntry &a = load.table.entry(i), &b = realTable().entry(i);
        ASSERT_EQ(std::tie(a.dxcc, a.prefix, a.continent, a.cqZone, a.ituZone, a.nord, a.west, a.country),
                  std::tie(b.dxcc, b.prefix, b.continent, b.cqZone, b.ituZone, b.nord, b.west, b.country)) << i;
    }
    // Overrides apply to their own key only: an Alaskan call in zone 1 of Alaska,
    // coordinates in hundredths of a degree, west positive.
    const int alaska = load.table.findCountry(u"KL");
    ASSERT_GE(alaska, 0);
    EXPECT_EQ(load.table.entry(alaska).nord, u"6140");
    EXPECT_EQ(load.table.entry(alaska).west, u"14887");
}

TEST(CtyImport, BadInputIsReported)
{
    std::vector<CountryEntry> entries;
    QString error;
    EXPECT_FALSE(hostsim::parseCtyDat("Germany: 14: 28: EU: 51.00\n", entries, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(hostsim::parseCtyDat("Germany: 14: 28: EU: 51.00: -10.00: -1.0: DL:\n  DA,DL\n", entries, error));
    entries.clear();
    ASSERT_TRUE(hostsim::parseCtyDat("Sicily: 15: 28: EU: 37.50: -14.00: -1.0: *IT9:\n"
                                     "  IT9,=IT9XYZ(33)[37]<36.00/-15.00>{AF}~-2.0~,IW9;\n"
                                     "Shetland Islands: 14: 27: EU: 60.50: 1.50: 0.0: *GM/s:\n  GM/S,MZ5;\n",
                                     entries, error)) << error.toStdString();
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0].dxcc, u"IT9");
    EXPECT_EQ(entries[1].prefix, u"IT9XYZ");
    EXPECT_EQ(entries[1].cqZone, u"33");
    EXPECT_EQ(entries[1].ituZone, u"37");
    EXPECT_EQ(entries[1].nord, u"3600");
    EXPECT_EQ(entries[1].west, u"-1500");
    EXPECT_EQ(entries[1].continent, u"AF");
    EXPECT_EQ(entries[2].cqZone, u"15");   // the override was for IT9XYZ alone
    EXPECT_EQ(entries[3].dxcc, u"GM/S");
    EXPECT_EQ(entries[4].west, u"150");

    // Nothing to import is an error, not an empty table.
    for (const QByteArray &empty : {QByteArray(), QByteArray("\r\n  \r\n")}) {
        entries.clear();
        error.clear();
        EXPECT_FALSE(hostsim::parseCtyDat(empty, entries, error));
        EXPECT_TRUE(error.contains(u"no country entries")) << error.toStdString();
    }
    // A line of binary junk in an alias list is left out whole, and said;
    // one that ended the list still ends it.
    entries.clear();
    QStringList rejected;
    const char junk[] = "Sicily: 15: 28: EU: 37.50: -14.00: -1.0: *IT9:\n  IT9,\n  \x01\xff\x7f,Z\x00Z,\n  IW9,\n  \x80\x90;\n"
                        "Shetland Islands: 14: 27: EU: 60.50: 1.50: 0.0: *GM/s:\n  GM/S;\n";
    ASSERT_TRUE(hostsim::parseCtyDat(QByteArray(junk, sizeof junk - 1), entries, error, &rejected))
        << error.toStdString();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].prefix, u"IT9");
    EXPECT_EQ(entries[1].prefix, u"IW9");
    EXPECT_EQ(entries[2].prefix, u"GM/S");
    EXPECT_EQ(entries[2].dxcc, u"GM/S");
    EXPECT_EQ(rejected, QStringList({QStringLiteral("line 3: not an alias list, left out"), QStringLiteral("line 5: not an alias list, left out")}));
    // An alias that is not a prefix or a call once its overrides are off.
    entries.clear();
    rejected.clear();
    ASSERT_TRUE(hostsim::parseCtyDat("Sicily: 15: 28: EU: 37.50: -14.00: -1.0: *IT9:\n  IT9,K1-X(14),;=IW9;\n", entries, error, &rejected));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].prefix, u"IT9");
    EXPECT_EQ(rejected, QStringList({QStringLiteral("line 2: \"K1-X\" is not a prefix or a call, left out"),
                                     QStringLiteral("line 2: \";=IW9\" is not a prefix or a call, left out")}));
}

TEST(RealCountryList, HostStandInRefusesAnEmptyList)
{
    testing_support::TempStation station(false);
    const QString empty = station.path() + QStringLiteral("/empty.dat");
    QFile(empty).open(QIODevice::WriteOnly);
    const QStringList before = QDir(station.folders().TempPath).entryList(QDir::Files);
    testing_support::ProgramRun import(QStringLiteral("hostsim"), {QStringLiteral("cty"), QStringLiteral("import"), empty, station.path()});
    ASSERT_TRUE(import.waitForExit(30000));
    EXPECT_NE(import.exitCode(), 0);
    EXPECT_EQ(QDir(station.folders().TempPath).entryList(QDir::Files), before);   // no country file written
}

} // namespace
