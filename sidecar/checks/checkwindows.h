#pragma once
// The rules of the five check windows (countries, zones, states, the
// contest's multiplier list, call areas), without a window: which items each
// lists, in which order, the status of an item on the current band, which
// statuses the switches show, and what a paint writes (coloured runs of
// text and the title).
// Collaborations: the host's worked-multiplier files (Temp\<log>.dxc, .cqz,
// .sta, .sdk), read by the caller through a lookup; the country files; the
// contest's MULTIMETHOD and EX; the state and multiplier list files.
#include "common/keys/key.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace tev::checks {

enum class CheckKind { Dxcc, Zone, State, MultiList, CallArray };

// One window's fixed facts.
struct CheckWindowFacts {
    CheckKind kind;
    const char16_t *name;        // the window's name ("DXCCCheck")
    const char16_t *title;       // its caption before the first paint
    const char16_t *timer;       // the refresh timer's name
    int intervalMs;
    const char16_t *extension;   // of the worked-multiplier file
    const char16_t *section;     // of that file; none: one per country (states)
    const char16_t *loadTitle;   // the box of a missing worked-multiplier file
    const char16_t *placeName;   // LASTSETUP/<placeName>.TOP ...
    int defaultTwips;            // height and width when none are stored
    const char16_t *titleText;   // after the prefix (and, for countries, the count): "%1" is LASTBAND
    NumberKey switchKey;         // SETUP/<NAME>ON
};
extern const std::array<CheckWindowFacts, 5> kCheckWindows;
const CheckWindowFacts &checkWindow(CheckKind kind);

// The three display switches; the countries add six continent filters.
struct Switches {
    bool worked = true, otherBands = true, needed = true;
    std::array<bool, 6> continents{true, true, true, true, true, true};   // NA, EU, AS, SA, AF, OC
};
inline constexpr std::array<const char16_t *, 6> kContinents{u"NA", u"EU", u"AS", u"SA", u"AF", u"OC"};

enum class ItemStatus { WorkedHere, WorkedElsewhere, Needed };
// From the worked-multiplier value (the band markers the item was worked on).
ItemStatus itemStatus(QStringView value, QStringView band);
// The status an item is shown in, or none: worked here when "worked" is on,
// else worked elsewhere when "other bands" is on, else needed when "needed"
// is on (so an item worked elsewhere shows as needed with "other bands" off).
std::optional<ItemStatus> shownStatus(ItemStatus status, const Switches &switches);

// An item of a window: its key in the worked-multiplier file and the text shown.
struct CheckItem {
    QString section;    // the file's section (states: the country prefix)
    QString key;
    QString text;
    QString continent;  // countries only
    bool groupStart = false;   // states: the first of a country after another group
};

// DXCC_List_Load: the countries of the country files in file order, each
// once, with its continent (the two files read line by line in step).
std::vector<CheckItem> DXCC_List_Load(const QByteArray &dxccFile, const QByteArray &continentFile);
// Zones 1 to count: keys "01" ... in section CQZONE.
std::vector<CheckItem> zoneItems(int count);

// The state lists named in EX: up to 20 entries "ST:<country prefix>:<file>,".
struct StateList {
    QString country, file;
};
std::vector<StateList> stateLists(QStringView ex);
// Staaten_aus_INI_Datei_lesen: the values of the section [country] of a
// state list file, in alphabetical order; empty values and a value equal to
// the one before are left out.
std::vector<QString> statesOf(const QByteArray &stateFile, QStringView country);
// The items of one state list.
std::vector<CheckItem> stateItems(const QString &country, const std::vector<QString> &states, bool afterAnotherGroup);

// The multiplier list file named by "MULTILIST:<name>," in the method; empty: none.
QString multiListName(QStringView method);
// Its lines, trimmed, without empty ones, in alphabetical order, as items of section SPEZIAL.
std::vector<CheckItem> multiListItems(const QByteArray &file);

// CallArrays_ermitteln: the call areas the method names, in alphabetical order.
std::vector<QString> callAreas(QStringView method);
std::vector<CheckItem> callAreaItems(const std::vector<QString> &areas);

// What a paint writes: runs of text, each plain or in an item's style.
enum class RunStyle { Plain, WorkedHere, WorkedElsewhere, Needed };
struct Run {
    QString text;
    RunStyle style;
};
struct Paint {
    std::vector<Run> runs;
    int shown = 0;   // items written
};
// A worked-multiplier value: (section, key) -> value, empty when missing.
using WorkedLookup = std::function<QString(const QString &section, const QString &key)>;

// The items in order, those the switches show (countries: and the continent
// filters; the first country of the list is never shown).
Paint paintItems(CheckKind kind, const std::vector<CheckItem> &items, const QString &band, const Switches &switches,
                 const WorkedLookup &worked);
// The call areas as a grid: one row per country, one column of 4
// characters per call-area digit; worked here, or not.
Paint paintCallAreas(const std::vector<CheckItem> &items, const QString &band, const WorkedLookup &worked);

// The title after the second-radio prefix: "Zones on 20m <ALT+Z>", " 123 DXCC on 20m <ALT+M>".
QString checkTitle(CheckKind kind, const QString &band, int shown);

} // namespace tev::checks
