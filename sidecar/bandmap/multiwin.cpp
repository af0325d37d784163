#include "sidecar/bandmap/multiwin.h"

#include "common/utilities.h"
#include "sidecar/bandmap/bandmapgeometry.h"
#include "sidecar/callsign/frequency.h"
#include "sidecar/spots/spotfiles.h"

namespace tev::multiwin {
namespace {

// Two digits, or nothing.
std::optional<int> twoDigits(QStringView s)
{
    if (s.size() != 2 || !s[0].isDigit() || !s[1].isDigit())
        return std::nullopt;
    return (s[0].unicode() - u'0') * 10 + (s[1].unicode() - u'0');
}

// The minute of the day a stored spot was stamped with (the host's "hhmm"
// in columns 71-74 of the stored text); none for a stamp that is no time:
// such a spot stays until the cluster replaces it.
std::optional<int> stampOf(QStringView stored)
{
    const auto hour = twoDigits(spots::columns(stored, 71, 72));
    const auto minute = twoDigits(spots::columns(stored, 73, 74));
    if (!hour || !minute || *hour > 23 || *minute > 59)
        return std::nullopt;
    return *hour * 60 + *minute;
}

} // namespace

int bandRow(QStringView band)
{
    for (std::size_t i = 0; i < kBands.size(); ++i)
        if (band == QStringView(kBands[i]))
            return int(i);
    return -1;
}

bool ContestAbhaengig_SpotPruefen(int contestMode, QStringView dxccSum, const SpotValues &v)
{
    const QString country = u',' + v.DXCC + u',';
    bool counts = true;
    switch (contestMode) {
    case 102:
    case 104:
    case 144:
        counts = dxccSum.contains(country, Qt::CaseInsensitive);
        break;
    case 103:
    case 105:   // the list names the countries that do not count
        counts = !dxccSum.contains(country, Qt::CaseInsensitive);
        break;
    case 116:
        counts = v.Kontinent == u"AS";
        break;
    default:
        break;
    }
    return counts;
}

QString listLine(bool needed, QStringView frequencyText, QStringView call)
{
    // Frequencies of the six bands fit in 8 characters; a longer text keeps its start.
    return (needed ? QStringLiteral("\\9") : QStringLiteral("\\0"))
        + frequencyText.toString().rightJustified(8, u' ', true) + u' ' + call.toString();
}

Pass Spots_verarbeiten(std::span<const QString> values, const PassSettings &s, const Judge &judge)
{
    Pass pass;
    const auto &keys = spots::slotKeys();
    for (std::size_t k = 0; k < values.size(); ++k) {
        const QString &value = values[k];
        if (value.isEmpty())
            continue;
        const spots::SpotLine spot = spots::SpotLine::listed(value);
        const QString &key = keys[k + 1];
        if (s.now) {
            if (const auto stamp = stampOf(value); stamp && spots::expired(*s.now - *stamp, s.timeLimit)) {
                pass.cleared.emplace_back(key, value);
                continue;
            }
        }
        const QString call = spot.dxCall();
        const QString frequencyText = spot.frequencyText();
        const double kHz = textNumber(frequencyText);
        const QString band = Band_From_Frequency(kHz);
        const QString mode = Mode_From_Frequency(kHz, s.boxes.ssb, s.boxes.dig, s.boxes.cw);
        // Some nodes send calls in lower case.
        const QString upper = call.toUpper();
        if (s.logChanged && judge.workedStatus(upper, band) == 3) {   // worked on this band since
            pass.cleared.emplace_back(key, value);
            continue;
        }
        const Verdict verdict = judge.verdict(upper, band);
        if (!verdict.counts)
            continue;
        const int row = bandRow(band);
        bool shown = false;
        if (row >= 0) {
            const auto r = std::size_t(row);
            ++(verdict.needed ? pass.counts.multi[r] : pass.counts.other[r]);
            shown = verdict.needed ? s.boxes.multi[r] : s.boxes.other[r];
        }
        if (mode == u"XXX" || (mode == u"CW" && !s.boxes.cw) || (mode == u"SSB" && !s.boxes.ssb)
            || (mode == u"DIG" && !s.boxes.dig))
            shown = false;
        if (shown)
            pass.lines.push_back(listLine(verdict.needed, frequencyText, call));
    }
    return pass;
}

Selection selectionOf(QStringView line)
{
    Selection s;
    s.call = line.size() > 11 ? line.sliced(11).trimmed().toString() : QString();
    s.frequency = line.size() > 2 ? line.sliced(2, std::min<qsizetype>(9, line.size() - 2)).trimmed().toString()
                                  : QString();
    s.band = Band_From_Frequency(textNumber(s.frequency));
    return s;
}

QString spotFrequency(QStringView frequencyText, QStringView band)
{
    return bandmap::spotFrequencyText(frequencyText, band);
}

QString tuneText(QStringView frequencyText, QStringView band)
{
    // The digits with a point before the last four, as the band map's scale tunes.
    return frequencyText.size() > 4 ? bandmap::scaleSetFrequency(frequencyText.toString(), band) : QString();
}

bool sameSpot(QStringView stored, QStringView call, QStringView frequencyText)
{
    const spots::SpotLine spot = spots::SpotLine::listed(stored);
    return !stored.isEmpty() && spot.field(spots::SpotField::DxCall) == call
        && spot.field(spots::SpotField::Frequency) == frequencyText;
}

} // namespace tev::multiwin
