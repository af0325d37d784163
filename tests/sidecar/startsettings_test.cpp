/*
 * Checks how the sidecar derives its start settings from the host's INI values. Pure rule
 * functions are tested case by case: the active callsign chosen from two call/switch pairs, the
 * DXCC prefix and the Icom address. Start_Settings is then read from a profile with no TEVLOG.INI,
 * giving its defaults, and from a populated station, where written keys override them.
 */
#include "common/profile.h"
#include "sidecar/station/startsettings.h"
#include "tests/harness/harness.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace tev;

namespace {

TEST(StartSettings, CallsignRule)
{
    struct Case { const char16_t *active, *call, *active2, *call2, *expected; };
    // A pair counts only when its switch is exactly "1"; an active call that is empty or shorter
    // than three characters gives the fixed fallback, and no active pair gives "MYCALL".
    const Case cases[] = {
        {u"1", u"AB", u"0", u"X", u"QQ4XEV/MM"},        // two characters are too short
        {u"1", u"K1A", u"0", u"X", u"K1A"},             // three stay
        {u"0", u"DL1ABC", u"0", u"DL2XYZ", u"MYCALL"},  // neither active
        {u"1", u"DL1ABC", u"1", u"DL2XYZ", u"DL2XYZ"},  // CALL2 is read after CALL and wins
        {u"0", u"DL1ABC", u"1", u"", u"QQ4XEV/MM"},
        {u"1", u"", u"0", u"", u"QQ4XEV/MM"},
        {u"yes", u"DL1ABC", u"0", u"", u"MYCALL"},      // only "1" counts
    };
    for (const Case &c : cases)
        EXPECT_EQ(startCallsign(c.active, c.call, c.active2, c.call2), QStringView(c.expected))
            << QStringView(c.call).toString().toStdString();
}

TEST(StartSettings, DxccAndIcomAddressRules)
{
    struct Case { const char16_t *in, *out; };
    // "W" becomes "K", "KL7" and "HB9" lose their digit; longer or lowercase prefixes stay as
    // given.
    const Case dxcc[] = {{u"W", u"K"}, {u"KL7", u"KL"}, {u"HB9", u"HB"}, {u"KL7A", u"KL7A"}, {u"w", u"w"},
                         {u"DL", u"DL"}, {u"", u""}};
    for (const Case &c : dxcc)
        EXPECT_EQ(startDxcc(c.in), QStringView(c.out)) << QStringView(c.in).toString().toStdString();
    // Every "h" or "H" is dropped, then one character is padded with "0" and more than two are cut
    // to two: "hHa" becomes "a", then "0a"; "H" becomes empty and stays empty.
    const Case icom[] = {{u"5Eh", u"5E"}, {u"e", u"0e"}, {u"1234", u"12"}, {u"", u""}, {u"0", u"00"},
                         {u"H", u""}, {u"hHa", u"0a"}, {u"94", u"94"}};
    for (const Case &c : icom)
        EXPECT_EQ(startIcomAddress(c.in), QStringView(c.out)) << QStringView(c.in).toString().toStdString();
}

TEST(StartSettings, ReadFromTheHostsFile)
{
    testing_support::TempStation bare(false);
    // Built from a bare profile, every value comes from the defaults in Start_Settings.
    const StartSettings d = Start_Settings(bare.profile());   // no TEVLOG.INI: the defaults
    EXPECT_EQ(d.callsign, u"MYCALL");
    EXPECT_EQ(d.dxcc, u"MYDXCC");
    EXPECT_EQ(d.longitude, -12);
    EXPECT_EQ(d.latitude, 49);
    EXPECT_EQ(d.trx.icomAddress, u"00");
    EXPECT_EQ(d.masterPath, bare.path());
    EXPECT_EQ(d.hostVersion, u"Wrong Version !!!");
    EXPECT_EQ(d.contestMode, 100);
    EXPECT_EQ(d.trx.pollRate, 3);

    testing_support::TempStation station;
    // A fractional longitude "12.13" is read as 12, and DXCC "W" passes through startDxcc to "K";
    // the other expected values come from what this TempStation holds.
    station.write(QStringLiteral("SETUP"), QStringLiteral("LONGITUDE"), QStringLiteral("12.13"));
    station.write(QStringLiteral("GENERAL"), QStringLiteral("DXCC"), QStringLiteral("W"));
    const StartSettings s = Start_Settings(station.profile());
    EXPECT_EQ(s.callsign, u"DL7TEV");
    EXPECT_EQ(s.dxcc, u"K");
    EXPECT_EQ(s.longitude, 12);
    EXPECT_EQ(s.latitude, 52);
    EXPECT_EQ(s.trx.icomAddress, u"5E");
    EXPECT_EQ(s.contestMode, 1);
}

} // namespace
