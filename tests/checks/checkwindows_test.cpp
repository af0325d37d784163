// The five check windows' rules without a window: statuses and switches,
// the item lists of each window, the call-area grid and the titles.
#include "sidecar/checks/checkwindows.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <map>

using namespace tev::checks;

namespace {

// Worked-multiplier values by key (any section).
WorkedLookup lookup(std::map<QString, QString> values)
{
    // The section argument is ignored, so one map serves every kind of item. A key that is not in
    // the map yields an empty QString, which itemStatus treats as never worked (see the empty case
    // below).
    return [values = std::move(values)](const QString &, const QString &key) {
        const auto it = values.find(key);
        return it == values.end() ? QString() : it->second;
    };
}

// The paint as text, each item marked by its style: +worked here, =worked elsewhere, !needed.
QString marked(const Paint &p)
{
    QString out;
    // Runs are joined in order with nothing added between them, so the padding in item texts and
    // any Plain separator runs appear in the expected strings exactly as painted.
    for (const Run &r : p.runs) {
        switch (r.style) {
        case RunStyle::Plain: out += r.text; break;
        case RunStyle::WorkedHere: out += u'+' + r.text; break;
        case RunStyle::WorkedElsewhere: out += u'=' + r.text; break;
        case RunStyle::Needed: out += u'!' + r.text; break;
        }
    }
    return out;
}

TEST(CheckStatus, StatusesAndSwitches)
{
    // The first argument is the bands an item was worked on, the second is the current band. "20"
    // matches the "20M" token, so the item counts as worked here, while any other non-empty text
    // counts as worked elsewhere.
    EXPECT_EQ(itemStatus(u"20M 40M", u"20"), ItemStatus::WorkedHere);
    EXPECT_EQ(itemStatus(u"40M", u"20"), ItemStatus::WorkedElsewhere);
    EXPECT_EQ(itemStatus(u"", u"20"), ItemStatus::Needed);
    EXPECT_EQ(itemStatus(u"160M", u"6"), ItemStatus::WorkedElsewhere);   // 6 m is "6M", not a part of "160M"

    using S = std::optional<ItemStatus>;
    // Each case pairs an item status and the three switches with the status that should be shown,
    // where nullopt means the item is hidden.
    struct Case {
        const char *name;
        ItemStatus status;
        bool worked, other, needed;
        S shown;
    };
    // Read together, the rows give these rules. Worked-here items show only with "worked" on.
    // Worked-elsewhere items keep their style with "other bands" on, turn into needed when only
    // "needed" is on, and otherwise hide. Needed items show only with "needed" on.
    const Case cases[] = {
        {"all on, here", ItemStatus::WorkedHere, true, true, true, ItemStatus::WorkedHere},
        {"worked off, here", ItemStatus::WorkedHere, false, true, true, std::nullopt},
        {"elsewhere shown", ItemStatus::WorkedElsewhere, true, true, false, ItemStatus::WorkedElsewhere},
        {"elsewhere as needed", ItemStatus::WorkedElsewhere, true, false, true, ItemStatus::Needed},
        {"elsewhere hidden", ItemStatus::WorkedElsewhere, true, false, false, std::nullopt},
        {"needed", ItemStatus::Needed, false, false, true, ItemStatus::Needed},
        {"needed off", ItemStatus::Needed, true, true, false, std::nullopt},
    };
    for (const Case &c : cases) {
        // The case name is attached to any failure inside this loop iteration.
        SCOPED_TRACE(c.name);
        Switches s;
        s.worked = c.worked;
        s.otherBands = c.other;
        s.needed = c.needed;
        EXPECT_EQ(shownStatus(c.status, s), c.shown);
    }
}

TEST(CheckItems, CountriesWithTheirContinents)
{
    // Line by line in step: a repeated line is one country, a country seen before stays where it was.
    const QByteArray dxcc = "1A\r\nDL\r\nDL\r\nF\r\nK\r\nDL\r\nJA\r\nVERYLONGPREFIX\r\n";
    // The continent file runs in step with the prefix file, so the seventh line, AS, belongs to
    // JA.
    const QByteArray continents = "EU\r\nEU\r\nEU\r\nEU\r\nNA\r\nEU\r\nAS\r\nOC\r\n";
    const std::vector<CheckItem> list = DXCC_List_Load(dxcc, continents);
    // Eight lines minus the two repeated DL lines leave six countries. Texts are padded or cut to
    // five characters, which turns the long prefix into "VERYL".
    ASSERT_EQ(list.size(), 6u);
    EXPECT_EQ(list[1].key, u"DL");
    EXPECT_EQ(list[1].text, u"DL   ");
    EXPECT_EQ(list[5].text, u"VERYL");
    EXPECT_EQ(list[4].continent, u"AS");

    // DL worked on 20 m only, K on 40 m only; we are on 20 m. The first country is never shown.
    const WorkedLookup worked = lookup({{QStringLiteral("DL"), QStringLiteral("20M")}, {QStringLiteral("K"), QStringLiteral("40M")},
                                        {QStringLiteral("1A"), QStringLiteral("20M")}});
    Switches s;   // all on
    Paint p = paintItems(CheckKind::Dxcc, list, QStringLiteral("20"), s, worked);
    // In this trace 1A is skipped even though it is worked. DL has 20M and is marked +, K has only
    // 40M and is marked =, and F, JA and VERYL have no entry and are marked !. The shown count of
    // 5 leaves out 1A.
    EXPECT_EQ(marked(p), u"+DL   !F    =K    !JA   !VERYL");
    EXPECT_EQ(p.shown, 5);
    // "needed" on, "other bands" off: K worked only on 40 m shows red on 20 m.
    s.otherBands = false;
    s.worked = false;
    p = paintItems(CheckKind::Dxcc, list, QStringLiteral("20"), s, worked);
    EXPECT_EQ(marked(p), u"!F    !K    !JA   !VERYL");
    // Europe off: never listed, not counted.
    s.continents[1] = false;
    p = paintItems(CheckKind::Dxcc, list, QStringLiteral("20"), s, worked);
    EXPECT_EQ(marked(p), u"!K    !JA   !VERYL");
    EXPECT_EQ(p.shown, 3);
    // The title begins with the shown count, then names the kind and the band in metres.
    EXPECT_EQ(checkTitle(CheckKind::Dxcc, QStringLiteral("20"), p.shown), u" 3 DXCC on 20m <ALT+M>");
}

TEST(CheckItems, ZonesStatesAndTheMultiplierList)
{
    // Zone keys are two-digit numbers from 01 to n, and each text is the key followed by a space.
    // A count of zero gives no zones.
    std::vector<CheckItem> zones = zoneItems(40);
    ASSERT_EQ(zones.size(), 40u);
    EXPECT_EQ(zones.front().key, u"01");
    EXPECT_EQ(zones.back().text, u"40 ");
    zones = zoneItems(90);   // an ITU-zone contest
    EXPECT_EQ(zones.back().key, u"90");
    EXPECT_TRUE(zoneItems(0).empty());

    // Only ST:country:file entries are kept, and the "st:" prefix is accepted in lower case as
    // well. The 22 entries below are cut to 20 lists.
    const std::vector<StateList> lists = stateLists(u"RST,st:K:usa.txt,ST:VE:canada.txt,NR");
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[0].country, u"K");
    EXPECT_EQ(lists[0].file, u"usa.txt");
    EXPECT_EQ(lists[1].file, u"canada.txt");
    EXPECT_TRUE(stateLists(u"RST,NR").empty());
    EXPECT_EQ(stateLists(u"ST:K:a,ST:K:a,ST:K:a,ST:K:a,ST:K:a,ST:K:a,ST:K:a,ST:K:a,ST:K:a,ST:K:a,ST:K:a,ST:K:a,"
                         u"ST:K:a,ST:K:a,ST:K:a,ST:K:a,ST:K:a,ST:K:a,ST:K:a,ST:K:a,ST:K:a,ST:K:a")
                  .size(),
              20u);

    const QByteArray usa = "[VE]\r\n1=ON\r\n[K]\r\n1 = NY \r\n2=CA\r\n3=CA\r\n4=\r\n5=AL\r\nno equals sign\r\n[KL]\r\n1=AK\r\n";
    // Only the [K] section is read and values are trimmed. The empty value is dropped, the
    // repeated CA appears once, and a line without "=" is kept whole. The order, with "no equals
    // sign" before "NY", shows the sort ignores case.
    EXPECT_EQ(statesOf(usa, u"K"), (std::vector<QString>{"AL", "CA", "no equals sign", "NY"}));
    EXPECT_TRUE(statesOf(usa, u"XX").empty());
    const QByteArray canada = "[VE]\r\n1=QC\r\n2=ON\r\n";
    std::vector<CheckItem> items = stateItems(QStringLiteral("K"), {"CA", "NY"}, false);
    const std::vector<CheckItem> ve = stateItems(QStringLiteral("VE"), statesOf(canada, u"VE"), true);
    items.insert(items.end(), ve.begin(), ve.end());
    const Paint p = paintItems(CheckKind::State, items, QStringLiteral("20"), Switches{},
                               [](const QString &section, const QString &key) {
                                   return section == u"VE" && key == u"ON" ? QStringLiteral("20M") : QString();
                               });
    // In the expected paint, the group built with true starts after a blank line. The section
    // passed to the lookup is the country, so only VE's ON counts as worked here.
    EXPECT_EQ(marked(p), u"!CA !NY \n\n+ON !QC ");

    EXPECT_EQ(multiListName(u"DXCC,MULTILIST:dok.txt,ZONE"), u"dok.txt");
    EXPECT_EQ(multiListName(u"MULTILIST:dok.txt"), u"dok.txt");
    EXPECT_EQ(multiListName(u"DXCC"), u"");
    // Lines are trimmed and blank ones dropped, then sorted ignoring case, so A02, b00, B01. Each
    // text is the key plus a space.
    const std::vector<CheckItem> multis = multiListItems("  B01 \r\n\r\nA02\r\n   \r\nb00\r\n");
    ASSERT_EQ(multis.size(), 3u);
    EXPECT_EQ(multis[0].key, u"A02");
    EXPECT_EQ(multis[1].key, u"b00");
    EXPECT_EQ(multis[2].text, u"B01 ");
}

TEST(CheckItems, CallAreaGrid)
{
    // Only CALLARRAY+ entries produce areas, so a method without them gives an empty list.
    EXPECT_TRUE(callAreas(u"DXCC+CQZONE").empty());
    EXPECT_EQ(callAreas(u"DXCC,CALLARRAY+VK,"),
              (std::vector<QString>{"VK1", "VK2", "VK3", "VK4", "VK5", "VK6", "VK7", "VK8"}));
    EXPECT_EQ(callAreas(u"CALLARRAY+UA9,"), (std::vector<QString>{"UA0", "UA8", "UA9"}));
    EXPECT_EQ(callAreas(u"CALLARRAY+OH,CALLARRAY+OH0,+OJ0").size(), 11u);

    // VK alone: one row; worked areas green italic.
    const WorkedLookup worked = lookup({{QStringLiteral("VK3"), QStringLiteral("20M")}, {QStringLiteral("VK4"), QStringLiteral("40M")}});
    Paint p = paintCallAreas(callAreaItems(callAreas(u"CALLARRAY+VK,")), QStringLiteral("20"), worked);
    // Each cell is a space followed by the call. VK4, worked only on 40 m, is painted as needed,
    // and all eight cells are counted as shown.
    EXPECT_EQ(marked(p), u"! VK1! VK2+ VK3! VK4! VK5! VK6! VK7! VK8");
    EXPECT_EQ(p.shown, 8);

    // Rows by country, columns by digit: UA's 0, 8 and 9 stand under W's.
    p = paintCallAreas(callAreaItems(callAreas(u"CALLARRAY+K,CALLARRAY+UA9,CALLARRAY+VK,")), QStringLiteral("20"), worked);
    const QStringList rows = marked(p).remove(u'!').remove(u'+').split(u'\n');
    ASSERT_EQ(rows.size(), 3u);
    // Each cell is four characters wide and has a column per digit. UA has only 0, 8 and 9, so
    // seven empty cells (28 spaces) stand between UA0 and UA8. VK's row starts with an empty cell
    // for digit 0.
    EXPECT_EQ(rows[0], QStringLiteral(" UA0") + QString(28, u' ') + QStringLiteral(" UA8 UA9"));
    EXPECT_EQ(rows[1], QStringLiteral("     VK1 VK2 VK3 VK4 VK5 VK6 VK7 VK8"));
    EXPECT_EQ(rows[2], u"  W0  W1  W2  W3  W4  W5  W6  W7  W8  W9");
}

TEST(CheckItems, Titles)
{
    // Unlike the DXCC title, these titles have no count: the 12 passed here does not appear. Only
    // zones use ALT+Z.
    EXPECT_EQ(checkTitle(CheckKind::Zone, QStringLiteral("40"), 12), u"Zones on 40m <ALT+Z>");
    EXPECT_EQ(checkTitle(CheckKind::State, QStringLiteral("80"), 0), u"States on 80m <ALT+M>");
    EXPECT_EQ(checkTitle(CheckKind::MultiList, QStringLiteral("10"), 0), u"Multis on 10m <ALT+M>");
    EXPECT_EQ(checkTitle(CheckKind::CallArray, QStringLiteral("15"), 0), u"Call Area on 15m <ALT+M>");
}

} // namespace
