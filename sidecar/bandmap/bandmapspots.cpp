/*
 * Turns one band's live spots into what the band map shows. The spots are sorted by their
 * frequency text, and only those strictly inside the visible range are kept. Each kept spot is
 * then judged for its worked status and, only when classifySpot asks, for multiplier need. Fresh
 * spots get a "*" after the call, and a call near the centre is picked for the entry line. Kinds
 * that the show switches hide are dropped.
 */
#include "sidecar/bandmap/bandmapspots.h"

#include <algorithm>
#include <cmath>

namespace tev::bandmap {

MapSpots spotsOnMap(std::vector<spots::LiveSpot> live, const MapView &view, const SpotJudge &judge)
{
    // Frequencies sort as text, right-padded: within a band, numeric order.
    auto key = [](const spots::LiveSpot &s) { return spots::frequencyText(s.line).leftJustified(15, u' ', true); };
    std::vector<std::pair<QString, spots::LiveSpot>> sorted;
    sorted.reserve(live.size());
    for (spots::LiveSpot &s : live)
        sorted.emplace_back(key(s), std::move(s));
    // A stable sort keeps spots with equal frequency text in the order the store gave them.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.first < b.first; });

    MapSpots result;
    for (const auto &[ignored, spot] : sorted) {
        const spots::SpotLine line(spot.line);
        const double kHz = line.frequency();
        // The bounds are strict: a spot exactly at L or at L + W is left out.
        if (!(view.lower < kHz && kHz < view.lower + view.width))
            continue;   // judged only where it shows: a band holds far more than the range
        const QString call = line.dxCall();
        const bool cqRun = call == u"CQ-RUN";
        const int status = cqRun ? 0 : judge.workedStatus(call);
        QString shown = call;
        if (!cqRun && spots::fresh(line.minuteOfDay(), view.now))
            shown += u'*';
        // Frequencies are compared in rounded tenths. For example, 14025.1 against a centre of
        // 14025.0 gives 140251 − 140250 = 1, which is within kTakeoverTenths. If several spots
        // qualify, the last one in frequency order wins, because each overwrites the one before.
        if (view.callTakeover && call != view.ownCall && !cqRun && status != 3
            && std::llabs(std::llround(kHz * 10) - std::llround(view.centre * 10)) <= kTakeoverTenths)
            result.takeover = call;
        const spots::SpotKind kind = spots::classifySpot(status, cqRun, [&] {
            return view.contestBand && judge.neededMultiplier(call, shown);
        });
        if (spots::shownOnBandMap(kind, view.show))
            result.spots.push_back({spot.line, shown, kHz, kind});
    }
    return result;
}

} // namespace tev::bandmap
