/*
 * Turns each line from a cluster source into bandmap entries, a listed line and multiplier-file
 * entries. PR_Line_Process is the entry point: it rewrites DX de lines into fixed columns, reads
 * the spot once, filters by the spotter's continent, stores the spot for the bandmap, and applies
 * the band and mode filter. For worked statuses 1 to 3 it asks classifySpot whether the spot is a
 * needed multiplier. The 75-character layouts built by dxDeInColumns, showDxAsDxDe and stamped
 * match the left(75) cut taken for a multiplier. PRSpotMulti_in_MultiFile_schreiben caches the
 * multiplier file and rereads it only when the file's revision has changed.
 */
#include "sidecar/cluster/spotprocessing.h"

#include "common/errors.h"
#include "common/keys/lastsetup.h"
#include "common/keys/prtnc.h"
#include "common/profile.h"
#include "common/utilities.h"
#include "sidecar/callsign/frequency.h"
#include "sidecar/callsign/multipliers.h"
#include "sidecar/callsign/worked.h"
#include "sidecar/spots/classify.h"
#include "sidecar/spots/spotfiles.h"
#include "sidecar/station/station.h"

#include <QList>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace tev::cluster {

using spots::columns;

namespace {

// A closed kHz range: both ends count as inside.
struct Segment {
    double from, to;
};
// CW segments, tested apart from the bands.
constexpr std::array<Segment, 12> kCwSegments{{{432000, 432100}, {144000, 144150}, {50000, 50150}, {28000, 28200},
                                               {24800, 24950}, {21000, 21120}, {18000, 18110}, {14000, 14120},
                                               {10000, 10150}, {7000, 7040}, {3500, 3600}, {1500, 1835}}};

Where clusterWindow() { return Where::form(QStringLiteral("PR_Form")); }

} // namespace

bool isDxDeLine(QStringView line) { return line.left(5).compare(u"DX DE", Qt::CaseInsensitive) == 0; }

namespace {

// The blank-separated words of a text, up to max of them.
QList<QStringView> words(QStringView text, qsizetype max)
{
    // Returns views into text, not copies. "  14025.0  CALL rest" with max 2 gives "14025.0" and
    // "CALL".
    QList<QStringView> out;
    qsizetype i = 0;
    while (out.size() < max) {
        while (i < text.size() && text[i].isSpace())
            ++i;
        if (i >= text.size())
            break;
        const qsizetype start = i;
        while (i < text.size() && !text[i].isSpace())
            ++i;
        out.append(text.sliced(start, i - start));
    }
    return out;
}

bool allDigits(QStringView s)
{
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// A frequency in kHz as a node writes it: digits and at most one point.
bool isFrequency(QStringView s)
{
    // "14025.0" and "14025." pass. ".5" fails on its empty whole part, "1.2.3" fails on its
    // tenths, and "0" fails the textNumber test.
    const qsizetype point = s.indexOf(u'.');
    const QStringView whole = point < 0 ? s : s.first(point), tenths = point < 0 ? QStringView() : s.sliced(point + 1);
    return allDigits(whole) && (point < 0 || tenths.isEmpty() || allDigits(tenths)) && textNumber(s) > 0;
}

// "1201Z"
bool isSpotTime(QStringView s) { return s.size() == 5 && allDigits(s.first(4)) && (s[4] == u'Z' || s[4] == u'z'); }

// "13-Dec-2026"
bool isListingDate(QStringView s)
{
    const QList<QStringView> p = s.split(u'-');
    return p.size() == 3 && allDigits(p[0]) && p[0].size() <= 2 && p[1].size() == 3
        && std::all_of(p[1].begin(), p[1].end(), [](QChar c) { return c.isLetter(); }) && allDigits(p[2]) && p[2].size() == 4;
}

struct ShowDxFields {
    QStringView frequency, call, time, comment;
};

std::optional<ShowDxFields> showDxFields(QStringView line)
{
    // A SHOW/DX listing line has frequency, call, date and time as its first four words, and the
    // rest is the comment. For "14025.0 CALL 13-Dec-2026 1201Z good <X>" the comment is "good".
    const QList<QStringView> w = words(line, 4);
    if (w.size() < 4 || !isFrequency(w[0]) || !isListingDate(w[2]) || !isSpotTime(w[3]))
        return std::nullopt;
    QStringView comment = line.sliced(w[3].data() - line.data() + w[3].size()).trimmed();
    if (comment.endsWith(u'>')) {   // the spotter in <>
        const qsizetype open = comment.lastIndexOf(u'<');
        if (open >= 0)
            comment = comment.first(open).trimmed();
    }
    return ShowDxFields{w[0], w[1], w[3], comment};
}

} // namespace

bool isShowDxLine(QStringView line) { return showDxFields(line).has_value(); }

QString dxDeInColumns(const QString &line)
{
    if (!isDxDeLine(line))
        return line;
    const qsizetype colon = line.indexOf(u':', 6);
    if (colon < 0)
        return line;
    // The number in columns 16 to 25 counts only when the colon sits at or before index 15.
    const double inColumns = colon <= 15 ? textNumber(columns(line, 16, 25)) : 0;
    if (inColumns > 0 && inColumns == textNumber(QStringView(line).sliced(colon + 1)))
        return line;   // in its columns: the usual line, looked at no further
    // Otherwise the line is rebuilt from its words: the frequency and call after the colon, a
    // trailing time if there is one, and the rest as comment.
    const QList<QStringView> w = words(QStringView(line).sliced(colon + 1), 2);
    if (w.size() < 2 || !isFrequency(w[0]))
        return line;
    QStringView rest = QStringView(line).sliced(w[1].data() - line.constData() + w[1].size()).trimmed();
    QString time = QStringLiteral("     ");
    // Without a blank, blank is -1 and the whole rest is tested as the time. If it is a time, the
    // comment becomes empty.
    if (const qsizetype blank = rest.lastIndexOf(u' '); isSpotTime(rest.sliced(blank + 1))) {
        time = rest.sliced(blank + 1).toString();
        rest = blank < 0 ? QStringView() : rest.first(blank).trimmed();
    }
    // The rebuilt line is 6 + 9 spotter + 9 frequency + 2 + 12 call + 1 + 31 comment + 5 time = 75
    // characters, with the frequency, call and comment cut when longer.
    const QString spotter = QStringView(line).sliced(6, colon - 6).trimmed().left(8).toString() + u':';
    return QStringLiteral("DX de ") + spotter.leftJustified(9, u' ') + w[0].toString().rightJustified(9, u' ', true)
        + QStringLiteral("  ") + w[1].toString().leftJustified(12, u' ', true) + u' '
        + rest.toString().leftJustified(31, u' ', true) + time;
}

QString spotterCall(QStringView line) { return spots::spotter(line); }

BandMode filterBandMode(double kHz)
{
    // 14025.4 rounds to 14025, which lies in the 14000 to 14120 segment and gives CW. When
    // Band_From_Frequency gives XXX, the spot is filed under 20 so the band filter still sees it.
    const double rounded = std::nearbyint(kHz);
    BandMode bm{Band_From_Frequency(rounded), QStringLiteral("SSB")};
    if (bm.band == u"XXX")
        bm.band = QStringLiteral("20");
    for (const Segment &s : kCwSegments)
        if (rounded >= s.from && rounded <= s.to)
            bm.mode = QStringLiteral("CW");
    return bm;
}

QString contestBandName(QStringView band)
{
    // Turns a band into the form looked for in the contest's band list: "2" gives "02m", "70"
    // gives "70cm" and "20" gives "20m".
    if (band == u"2")
        return QStringLiteral("02m");
    if (band == u"70")
        return QStringLiteral("70cm");
    return band.toString() + u'm';
}

QString showDxAsDxDe(QStringView line)
{
    const auto f = showDxFields(line);
    if (!f)
        return {};
    // "DX de SHOWDX:" is 13 characters, then come 11 + 2 + 13 + 31 + 5, giving the same
    // 75-character width as a DX de line. Only the call and the comment are cut.
    return QStringLiteral("DX de SHOWDX:") + f->frequency.toString().rightJustified(11, u' ')
        + QStringLiteral("  ") + f->call.toString().leftJustified(13, u' ', true)
        + f->comment.toString().leftJustified(31, u' ', true) + f->time.toString();
}

QString markupText(const QString &text)
{
    if (!text.contains(u'\\'))
        return text;   // nearly every line: shared, not copied
    QString out = text;
    out.replace(u'\\', QStringLiteral("\\\\"));
    return out;
}

QString selectedSpotLine(QStringView listed)
{
    // A colour code is a backslash and a digit; a doubled backslash is text.
    const bool coded = listed.size() >= 2 && listed[0] == u'\\' && listed[1] != u'\\';
    // Undoes markupText after dropping the colour code, so the caller gets the node's text back,
    // with SHOW/DX lines in DX de form.
    QString plain = (coded ? listed.mid(2) : listed).toString();
    plain.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    return isShowDxLine(plain) ? showDxAsDxDe(plain) : plain;
}

QString utcStamp(QStringView actualUtc) { return actualUtc.left(2).toString() + actualUtc.right(2).toString(); }

SpotProcessor::SpotProcessor(Station &station) : m_station(station) {}

bool SpotProcessor::spotterWanted(const spots::Spot &spot)
{
    const CallsignInfo info = RufzeichenAuswerten(m_station, spot.spotter);
    // A spotter from the station's own DXCC passes when that box is set, whatever the continent
    // boxes say. An unknown continent passes no box.
    if (filters.ownDxcc && !info.DXCC.isEmpty() && info.DXCC == m_station.settings.dxcc)
        return true;
    const QString &c = info.Kontinent;
    return (c == u"EU" && filters.eu) || (c == u"NA" && filters.na) || (c == u"SA" && filters.sa)
        || (c == u"AS" && filters.as) || (c == u"OC" && filters.oc) || (c == u"AF" && filters.af);
}

void SpotProcessor::PR_Line_Process(QString line, int filterFlag, int source)
{
    // The line is normalised first, so every step below sees the column layout: the bandmap, the
    // filters and the listed text.
    line = dxDeInColumns(line);
    // A spot is read once, here; every step below asks the value.
    std::optional<spots::Spot> spot;
    if (isDxDeLine(line)) {
        spot = spots::Spot::read(line);
        // An unwanted spotter ends the line here: it is not stored, not announced and not listed.
        if (!spotterWanted(*spot))
            return;
        PR_Spot_Bandmap_Write(*spot);
        if (spotArrived)
            spotArrived(*spot);
    }
    if (isShowDxLine(line))
        ShowDX_Spot_in_BandmapFile_schreiben(line);
    // Only filterFlag -1 applies the band and mode filter. Any other value lists the line without
    // it.
    if (filterFlag == -1 && !PR_Spot_filtern(spot ? &*spot : nullptr, source))
        return;

    // Node text is plain text in the lists: its backslashes are doubled, so
    // only our own colour code and multiplier marker are markup.
    QString listed = markupText(line);
    const int status = spot ? PR_Spot_Worked_Status(*spot) : 0;
    // Only worked statuses 1 to 3 are classified. Other values and non-spot lines are listed
    // without a colour code.
    if (status >= 1 && status <= 3) {
        const QString call = spot->dxCall.toUpper();   // some nodes send calls in lower case
        const QString &band = spot->band;
        // Only a spot on a band the contest counts is tested for multipliers.
        const bool counted = !call.isEmpty() && band != u"XXX"
            && m_station.host.band.contains(contestBandName(band), Qt::CaseInsensitive);
        QString letters;
        // The lambda, when classifySpot calls it, fills letters and m_lastDxContinent. The marker
        // and PR_Contest_Spot_Check then use these values.
        const spots::SpotKind kind = spots::classifySpot(status, false, [&] {
            if (!counted)
                return false;
            const CallsignInfo info = RufzeichenAuswerten(m_station, call);
            m_lastDxContinent = info.Kontinent;
            letters = neededMultipliers(multiplierContext(m_station), SpotValues::of(call, band, info)).letters();
            return !letters.isEmpty();
        });
        // 75 characters is the width of the lines that dxDeInColumns builds.
        const QString spotLine = line.left(75);   // the spot's columns, whatever a node sends after them
        listed.prepend(spots::clusterColourCode(kind));
        if (kind == spots::SpotKind::Multiplier) {
            const QString marker = QStringLiteral(" \\0*") + letters;
            listed += marker;
            if (PR_Contest_Spot_Check())
                PRSpotMulti_in_MultiFile_schreiben(listed);
            static constexpr std::array<TextKey, 3> kLastKeys{keys::prtnc::LAST_TNC_MULTI, keys::prtnc::LAST_TELNET_MULTI,
                                                              keys::prtnc::LAST_NET_MULTI};
            // Sources 1, 2 and 3 pick the TNC, telnet and network key. Other sources keep no last
            // multiplier.
            if (source >= 1 && source <= 3)
                m_station.profile.writeLate(kLastKeys[std::size_t(source - 1)], spotLine + marker);
        } else if (kind != spots::SpotKind::Dupe && counted && PR_Contest_Spot_Check()) {
            PRSpotMulti_in_MultiFile_schreiben(listed);
        }
    }
    if (!line.isEmpty() && listAppend)
        listAppend(source, listed);
}

bool SpotProcessor::PR_Spot_filtern(const spots::Spot *spot, int source)
{
    bool kept = false;
    guarded(ErrorStyle::OneLine, u"PR_Spot_filtern", clusterWindow(), [&] {
        if (filters.all) {
            kept = true;
            return;
        }
        if (!spot)
            return;   // with a filter on, only spots are listed
        const BandMode bm = filterBandMode(spot->kHz());
        const auto box = filters.bands.find(bm.band);
        // A band absent from the bands map is dropped, just like one whose box is not ticked.
        if ((bm.mode == u"SSB" && !filters.ssb) || (bm.mode == u"CW" && !filters.cw) || box == filters.bands.end()
            || !box->second)
            return;
        kept = true;
        if (filters.dxTone == 1 && source == filters.selectedTab && playTone)
            playTone(filters.dxSound);
    });
    return kept;
}

int SpotProcessor::PR_Spot_Worked_Status(const spots::Spot &spot)
{
    const QString band = filterBandMode(spot.kHz()).band;
    Call_Files_Load(m_station);
    return Call_Worked_Status(m_station, spot.dxCall.toUpper(), band);
}

QString SpotProcessor::stamped(const QString &line) const
{
    // Pads or cuts the line to 70 characters, then adds four UTC digits and Z, making 75 in all.
    return line.leftJustified(70, u' ', true) + utcStamp(m_station.profile.read(keys::lastsetup::ACTUAL_UTC)) + u'Z';
}

void SpotProcessor::PR_Spot_Bandmap_Write(const spots::Spot &spot)
{
    guarded(ErrorStyle::OneLine, u"PR_Spot_Bandmap_Write", clusterWindow(), [&] {
        if (spot.band != u"XXX")
            m_station.spots.store(spot.band, stamped(spot.line));
    });
}

void SpotProcessor::ShowDX_Spot_in_BandmapFile_schreiben(const QString &line)
{
    guarded(ErrorStyle::OneLine, u"ShowDX_Spot_in_BandmapFile_schreiben", clusterWindow(), [&] {
        const QString stored = showDxAsDxDe(line);
        const QString band = Band_From_Frequency(spots::frequency(stored));
        if (band != u"XXX")
            m_station.spots.store(band, stored);
    });
}

void SpotProcessor::PRSpotMulti_in_MultiFile_schreiben(const QString &listed)
{
    guarded(ErrorStyle::OneLine, u"PRSpotMulti_in_MultiFile_schreiben", clusterWindow(), [&] {
        const Profile &p = m_station.profile;
        // The file keeps the listed line, colour code and markup included:
        // its entries are compared in that layout, the new one too.
        const QString stored = stamped(listed);
        const spots::SpotLine spot = spots::SpotLine::listed(stored);
        const QString frequency = spot.frequencyText();
        const QString call = spot.dxCall();
        if (Band_From_Frequency(textNumber(frequency)) == u"XXX")
            return;
        // The list as it is, keys 1 to 100: read again only when someone else changed the file.
        const auto &kKeys = spots::slotKeys();
        static_assert(std::tuple_size_v<decltype(m_multipliers.values)> == spots::kMultiplierKeys + 2);
        // v[0] is never used: key k is stored at index k, for k from 1 to kMultiplierKeys.
        auto &v = m_multipliers.values;
        if (m_multipliers.revision != p.revision(spots::kMultiplierFile))
            for (int k = 1; k <= spots::kMultiplierKeys; ++k)
                v[std::size_t(k)] = p.readFile(spots::kMultiplierFile, u"SPOT", kKeys[std::size_t(k)], u"");
        // Shift down: a value moves one key up where it and the one below are set.
        for (int k = spots::kMultiplierKeys - 1; k >= 2; --k) {
            // With A, B and C in keys 1 to 3 and key 4 empty, C moves to 4 and B moves to 3. A
            // value with an empty key below it stays put, so the gap fills. When the key below the
            // last one moves up, the last key's old value is lost.
            if (!v[std::size_t(k)].isEmpty() && !v[std::size_t(k - 1)].isEmpty()) {
                v[std::size_t(k + 1)] = v[std::size_t(k)];
                v[std::size_t(k)].clear();
            }
        }
        // Then the new line takes key 1 and the old first entry takes key 2, giving new, A, B, C.
        v[2] = v[1];
        v[1] = stored;
        // Older entries with the same call or the same frequency text are cleared, leaving gaps
        // that the next shift closes.
        for (int k = 2; k <= spots::kMultiplierKeys; ++k) {
            const QString &old = v[std::size_t(k)];
            const spots::SpotLine listed = spots::SpotLine::listed(old);
            if (!old.isEmpty() && (listed.field(spots::SpotField::DxCall) == call
                                   || listed.field(spots::SpotField::Frequency) == frequency))
                v[std::size_t(k)].clear();
        }
        std::vector<std::pair<QString, QString>> keys;
        keys.reserve(spots::kMultiplierKeys);
        for (int k = 1; k <= spots::kMultiplierKeys; ++k)
            keys.emplace_back(kKeys[std::size_t(k)], v[std::size_t(k)]);
        p.setBatched(spots::kMultiplierFile);   // rewritten for every needed multiplier
        p.writeFileKeys(spots::kMultiplierFile, u"SPOT", keys);
        v[1] = p.readFile(spots::kMultiplierFile, u"SPOT", kKeys[1], u"");   // as a read gives it back
        // After the write the cache holds the file's current revision, so this process's own write
        // does not force a reread next time.
        m_multipliers.revision = p.revision(spots::kMultiplierFile);
    });
}

bool SpotProcessor::PR_Contest_Spot_Check() const
{
    // Contest mode 119 counts a spot only across the EU line: the own station in Europe and the DX
    // outside it, or the reverse. Every other mode passes.
    if (m_station.host.contestMode != 119)
        return true;
    const bool ownEu = m_station.settings.continent == u"EU", dxEu = m_lastDxContinent == u"EU";
    return ownEu != dxEu;
}

} // namespace tev::cluster
