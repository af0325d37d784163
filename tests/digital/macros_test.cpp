// The terminal's macros: placeholders filled from the host's data at the
// moment of sending, the built-in names, the time rule and the side effects.
#include "sidecar/digital/macros.h"

#include <gtest/gtest.h>

#include <map>

using namespace tev::digital;

namespace {

MacroValues station(std::map<QString, QString> log = {})
{
    MacroValues v;
    v.fromLog = [log = std::move(log)](const QString &key, const QString &fallback) {
        const auto it = log.find(key);
        return it == log.end() ? fallback : it->second;
    };
    v.ownCall = QStringLiteral("DL7TEV");
    v.rxCall = QStringLiteral("K1ABC");
    v.band = QStringLiteral("20");
    v.actualUtc = QStringLiteral("12:34");
    return v;
}

TEST(Macros, PlaceholdersAndBuiltInNames)
{
    struct Case {
        const char *macro, *expected;
    };
    const Case cases[] = {
        {"AUTOCQ", "\r\nCQ CQ de DL7TEV DL7TEV k\r\n"},
        {"CALLTEXT", "K1ABC 599 007"},
        {"SUPTEXT", "\r\n DL7TEV DL7TEV \r\n"},
        {"autocq", "autocq"},                                  // the names only in their own case
        {"<RXCALL> TU <RXNAME> <BD>m", "K1ABC TU NAME 20m"},
        {"<rxcall> <RXCALL>", "<rxcall> K1ABC"},               // only the upper-case spelling is replaced
        {"<TX#B4> <RXCALLB4> <RX#><BLANK><RXRAP>", "006 XX1XX 000 579"},
        {"NR <TX#>", "NR 007"},
    };
    const MacroValues v = station({{"TX", "007"}, {"TXB4", "006"}, {"RXRAP", "579"}});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.macro);
        EXPECT_EQ(Macro_Expand(QLatin1String(c.macro), v, false).text, QLatin1String(c.expected));
    }
    MacroValues zeros = v;
    zeros.leadingZeros = true;
    EXPECT_EQ(Macro_Expand(QStringLiteral("<TX#>"), zeros, false).text, u"7");
    zeros.fromLog = [](const QString &, const QString &) { return QStringLiteral("0000"); };
    EXPECT_EQ(Macro_Expand(QStringLiteral("<TX#>"), zeros, false).text, u"00");   // two zeros at most
}

TEST(Macros, SideEffectsOnlyWhenSending)
{
    const QString macro = QStringLiteral("<RXCALL> TU<TU><WIPE> <RUN><TU>");
    const Expansion preview = Macro_Expand(macro, station(), false);
    EXPECT_EQ(preview.text, u"K1ABC TU<TU><WIPE> <RUN><TU>");
    EXPECT_FALSE(preview.save || preview.wipe || preview.run);
    const Expansion sent = Macro_Expand(macro, station(), true);
    EXPECT_EQ(sent.text, u"K1ABC TU ");
    EXPECT_TRUE(sent.save && sent.wipe && sent.run);
    EXPECT_FALSE(sent.sp || sent.ritClear);

    // Contests 304 and 308: the first sent time stays until the host clears TEMP/TXTIME.
    MacroValues v = station();
    v.contestMode = 304;
    Expansion e = Macro_Expand(QStringLiteral("<TXTIME#>"), v, true);
    EXPECT_EQ(e.text, u"1234");
    EXPECT_EQ(e.newTxTime, QStringLiteral("1234"));
    v.txTime = QStringLiteral("1200");
    e = Macro_Expand(QStringLiteral("<TXTIME#>"), v, true);
    EXPECT_EQ(e.text, u"1200");
    EXPECT_FALSE(e.newTxTime.has_value());
    v.txTime.clear();
    EXPECT_FALSE(Macro_Expand(QStringLiteral("<TXTIME#>"), v, false).newTxTime.has_value());
}

TEST(Macros, ValuesAreSentAsTheyStand)
{
    // What the host's entry fields hold came off the air: a "<TU>" or "<CR>"
    // in it is text, never a placeholder, and asks nothing of the host.
    struct Case {
        const char *macro, *name, *rxCall, *expected;
        bool save, wipe;
    };
    const Case cases[] = {
        {"<RXNAME><TU>", "<TU>", "K1ABC", "<TU>", true, false},
        {"TU <RXNAME>", "<WIPE><RUN>", "K1ABC", "TU <WIPE><RUN>", false, false},
        {"<RXCALL> <RXNAME>", "<CR>", "<CALL>", "<CALL> <CR>", false, false},
        {"<<CALL>>", "", "", "<DL7TEV>", false, false},                  // brackets around a placeholder
        {"<RXCALL<CR>>", "", "", "<RXCALL\r\n>", false, false},          // a broken name stays text
        {"<TX#B4><TX#>", "", "", "000000", false, false},                   // the longer name is its own
        {"<TU", "", "", "<TU", false, false},
        {"<WIPE><WIPE><TU>", "", "", "", true, true},                       // each action once
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.macro);
        MacroValues v = station({{"RXNAME", QLatin1String(c.name)}});
        v.rxCall = QLatin1String(c.rxCall);
        const Expansion e = Macro_Expand(QLatin1String(c.macro), v, true);
        EXPECT_EQ(e.text, QLatin1String(c.expected));
        EXPECT_EQ(e.save, c.save);
        EXPECT_EQ(e.wipe, c.wipe);
        EXPECT_FALSE(e.run);
    }
}

} // namespace
