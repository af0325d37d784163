/*
 * Reads and writes band-map spot lines by fixed columns and keeps the slot files of each band.
 * SpotLine cuts the fields out of a line through kSpotColumns; Spot::read and the free functions
 * build on it, and spotLine writes a line that those same columns read back. storeSpot picks a
 * slot with a SlotIndex built from the file, which is rebuilt whenever the profile's revision of
 * the file differs from the one the index saved. liveSpots and removeSpot clear slots directly in
 * the file, which changes that revision.
 */
#include "sidecar/spots/spotfiles.h"

#include "common/keys/so2r.h"
#include "common/profile.h"
#include "common/utilities.h"
#include "sidecar/callsign/frequency.h"

#include <QRandomGenerator>

#include <array>
#include <cmath>
#include <map>
#include <set>
#include <unordered_map>

namespace tev::spots {

QStringView columns(QStringView line, int first, int last)
{
    // Columns count from 1; a start before column 1 or past the end gives an empty view, and a
    // last column past the end is cut at the line's end, e.g. columns 3 to 10 of "abcdef" give
    // "cdef".
    const qsizetype start = first - 1;
    if (start >= line.size() || start < 0)
        return {};
    return line.sliced(start, std::min<qsizetype>(last - first + 1, line.size() - start));
}

QString bandFile(QStringView band) { return QStringLiteral("Temp\\bandmap") + band.toString() + QStringLiteral(".ini"); }

const std::array<QString, kSlots + 1> &slotKeys()
{
    // Built once, on the first call; index 0 stays empty so that slot numbers index the array
    // directly.
    static const std::array<QString, kSlots + 1> keys = [] {
        std::array<QString, kSlots + 1> k;
        for (int slot = 1; slot <= kSlots; ++slot)
            k[std::size_t(slot)] = QString::number(slot);
        return k;
    }();
    return keys;
}

namespace {
// A band file takes spots in bursts: its writes are batched.
QString batchedBandFile(const Profile &p, QStringView band)
{
    QString file = bandFile(band);
    // Every access to a band file goes through here, so the file is marked batched before any read
    // or write of it.
    p.setBatched(file);
    return file;
}
} // namespace

QStringView SpotLine::field(SpotField f) const
{
    const SpotColumn &c = kSpotColumns[std::size_t(f)];
    return columns(m_line, c.first, c.last).trimmed();
}

double SpotLine::frequency() const { return textNumber(field(SpotField::Frequency)); }

int SpotLine::minuteOfDay() const
{
    // With "1200Z" at the end of the line, hour "12" and minute "00" give 12 x 60 + 0 = 720.
    return int(textNumber(field(SpotField::Hour))) * 60 + int(textNumber(field(SpotField::Minute)));
}

Spot Spot::read(const QString &line)
{
    const SpotLine view(line);
    Spot s;
    s.line = line;
    s.spotter = spots::spotter(line);
    s.dxCall = view.dxCall();
    s.frequencyText = view.frequencyText();
    s.comment = view.comment();
    // The text is in kHz: "14025.0" gives 14025000 hertz, and the band is taken from that rounded
    // value.
    s.hertz = std::llround(textNumber(s.frequencyText) * 1000.0);
    s.band = Band_From_Frequency(s.kHz());
    s.minuteOfDay = view.minuteOfDay();
    return s;
}

QString dxCall(QStringView line) { return SpotLine(line).dxCall(); }
QString spotter(QStringView line)
{
    QString s = SpotLine(line).field(SpotField::Spotter).toString().toUpper();
    // "dl1abc:" becomes "DL1ABC".
    s.remove(u':');
    return s;
}
QString frequencyText(QStringView line) { return SpotLine(line).frequencyText(); }
double frequency(QStringView line) { return SpotLine(line).frequency(); }
QString comment(QStringView line) { return SpotLine(line).comment(); }
int minuteOfDay(QStringView line) { return SpotLine(line).minuteOfDay(); }

QString spotLine(QStringView spotter, double kHz, QStringView call, QStringView text, int hour, int minute)
{
    // Each part is padded so it lands in kSpotColumns: the spotter and colon within 15 columns,
    // the frequency right-aligned to end at column 24, the call in columns 27 to 38, the comment
    // in 40 to 70, and HHMM plus Z from column 71; the texts are cut to 8, 12 and 31 characters.
    QString line = QStringLiteral("DX de ") + spotter.left(8).toString() + u':';
    line = line.leftJustified(15, u' ');
    line += QString::number(kHz, 'f', 1).rightJustified(24 - 15, u' ');
    line = line.leftJustified(26, u' ');
    line += call.left(12).toString().leftJustified(12, u' ');
    line += u' ';
    line += text.left(31).toString().leftJustified(31, u' ');
    line += QStringLiteral("%1%2Z").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0'));
    return line;
}

bool expired(int age, int limit)
{
    // A spot stamped a few minutes ahead of our clock (the cluster's clock
    // runs fast) is fresh, not one from nearly a day ago.
    constexpr int kClockSkew = 10;
    // An age of -5 is treated as clock skew, so the spot is not expired.
    if (age < 0 && age >= -kClockSkew)
        return false;
    // With limit 30, age 31 expires. A spot at minute 1400 seen at minute 20 has age -1380, which
    // is above 30 - 1440 = -1410, so it expires as one 60 minutes old; an age of -1420, which is
    // 20 minutes old, stays.
    return age > limit || (age < 0 && age > limit - 1440);
}

void SlotIndex::clear()
{
    calls.clear();
    frequencies.clear();
    free.clear();
    used.fill(false);
}

void SlotIndex::take(int slot, QStringView value)
{
    // The slot's old call and frequency entries are removed first, so a slot is never listed under
    // two keys.
    if (used[std::size_t(slot)]) {
        erase(calls, callOf[std::size_t(slot)], slot);
        erase(frequencies, frequencyOf[std::size_t(slot)], slot);
    }
    free.erase(slot);
    value = value.trimmed();
    // A blank slot is only marked free; the maps hold used slots only.
    used[std::size_t(slot)] = !value.isEmpty();
    if (value.isEmpty()) {
        free.insert(slot);
        return;
    }
    const SpotLine spot(value);
    callOf[std::size_t(slot)] = spot.field(SpotField::DxCall).toString();
    frequencyOf[std::size_t(slot)] = spot.field(SpotField::Frequency).toString();
    calls[callOf[std::size_t(slot)]].insert(slot);
    frequencies[frequencyOf[std::size_t(slot)]].insert(slot);
}

void SlotIndex::erase(std::map<QString, std::set<int>> &map, const QString &key, int slot)
{
    const auto it = map.find(key);
    if (it == map.end())
        return;
    it->second.erase(slot);
    // An emptied set is dropped, so every set left in a map has a first element for first() to
    // read.
    if (it->second.empty())
        map.erase(it);
}

int SlotIndex::first(const std::map<QString, std::set<int>> &map, QStringView key)
{
    const auto it = map.find(key.toString());
    // 0 means none, since slots start at 1; otherwise the result is the lowest slot with that key.
    return it == map.end() ? 0 : *it->second.begin();
}

int storeSpot(const Profile &p, QStringView band, const QString &line, const std::function<int(int)> &random)
{
    // One index per band file, kept for the life of the process and found by the file's name.
    static std::unordered_map<QString, SlotIndex> indexes;   // by file (named after its band)
    return storeSpot(p, band, line, indexes[bandFile(band)], random);
}

int storeSpot(const Profile &p, QStringView band, const QString &line, SlotIndex &index,
              const std::function<int(int)> &random)
{
    const QString file = batchedBandFile(p, band);
    // Any write not made through this index changes the revision, and then the index is rebuilt
    // from all 350 slots.
    if (index.revision != p.revision(file)) {
        index.clear();
        for (int slot = 1; slot <= kSlots; ++slot)
            index.take(slot, p.readFile(file, band, slotKeys()[std::size_t(slot)], u""));
    }
    // The slot holding the same DX call, else the one holding the same
    // frequency, else the first free one, else a random one.
    const SpotLine spot(line);
    int slot = SlotIndex::first(index.calls, spot.field(SpotField::DxCall));
    if (!slot)
        slot = SlotIndex::first(index.frequencies, spot.field(SpotField::Frequency));
    if (!slot && !index.free.empty())
        slot = *index.free.begin();
    if (!slot)
        slot = random ? random(kSlots) : 1 + int(QRandomGenerator::global()->bounded(kSlots));
    p.writeFile(file, band, slotKeys()[std::size_t(slot)], line);
    index.take(slot, p.readFile(file, band, slotKeys()[std::size_t(slot)], u""));   // as a read gives it back
    // Saved after our own write, so the next call finds the revision unchanged and skips the
    // rebuild.
    index.revision = p.revision(file);
    return slot;
}

std::vector<LiveSpot> liveSpots(const Profile &p, QStringView band, int now, int timeLimit)
{
    const QString file = batchedBandFile(p, band);
    std::vector<LiveSpot> live;
    for (int slot = 1; slot <= kSlots; ++slot) {
        const QString value = p.readFile(file, band, slotKeys()[std::size_t(slot)], u"").trimmed();
        if (value.isEmpty())
            continue;
        // Expired slots are blanked in place, which changes the file's revision, so storeSpot
        // rebuilds its index on its next call.
        if (expired(now - minuteOfDay(value), timeLimit))
            p.writeFile(file, band, slotKeys()[std::size_t(slot)], u"");
        else
            live.push_back({slot, value});
    }
    return live;
}

bool removeSpot(const Profile &p, QStringView band, QStringView line)
{
    const QString file = batchedBandFile(p, band);
    for (int slot = 1; slot <= kSlots; ++slot) {
        // The stored value is compared untrimmed with line, so only an exact match is cleared, and
        // only the first such slot.
        if (p.readFile(file, band, slotKeys()[std::size_t(slot)], u"") == line) {
            p.writeFile(file, band, slotKeys()[std::size_t(slot)], u"");
            return true;
        }
    }
    return false;
}

void handToSecondRadio(const Profile &p, const QString &frequency, const QString &call, bool withSpot)
{
    // C1 names the action; C3 is written only together with a spot, and otherwise keeps whatever
    // it held.
    p.write(keys::so2r::C1, withSpot ? u"SPOTSETZEN" : u"FREQUENZSETZEN");
    p.write(keys::so2r::C2, frequency);
    if (withSpot)
        p.write(keys::so2r::C3, call);
}

} // namespace tev::spots
