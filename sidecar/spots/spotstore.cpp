/*
 * Wraps the station's band files and multiplier file so that each change gets signalled. store,
 * live and remove pass through the spot file rules and then call changed(). changed() compares the
 * band file's Profile revision with the one last signalled and emits bandChanged only when it has
 * moved. While bandChanged or multipliersChanged has a receiver, a timer runs look() every kLookMs
 * to catch revisions written elsewhere. multipliersSeen() records the current multiplier revision
 * so that a window's own rewrite raises no signal; m_seen and m_multipliersSeen are the baselines
 * both paths compare against.
 */
#include "sidecar/spots/spotstore.h"

#include "common/profile.h"
#include "sidecar/callsign/frequency.h"

#include <QCoreApplication>
#include <QMetaMethod>

namespace tev {

SpotStore::SpotStore(const Profile &profile, QObject *parent) : QObject(parent), m_profile(profile)
{
    m_look.setInterval(kLookMs);
    connect(&m_look, &QTimer::timeout, this, [this] {
        // Nobody listening (no band map, no multiplier window): nothing to look at.
        static const QMetaMethod band = QMetaMethod::fromSignal(&SpotStore::bandChanged);
        static const QMetaMethod multipliers = QMetaMethod::fromSignal(&SpotStore::multipliersChanged);
        if (isSignalConnected(band) || isSignalConnected(multipliers))
            look();
    });
    // Without a QCoreApplication the timer is never started, so such a store signals only for its
    // own calls or an explicit look().
    if (QCoreApplication::instance())
        m_look.start();
}

void SpotStore::changed(QStringView band)
{
    const std::uint64_t now = m_profile.revision(spots::bandFile(band));
    auto it = m_seen.find(band);
    if (it == m_seen.end())
        it = m_seen.emplace(band.toString(), 0).first;
    // std::exchange stores the new revision and yields the old one. A band seen for the first time
    // starts at 0, so a nonzero revision emits once; the same revision again emits nothing.
    // it->first is the stored key, so the emitted string does not depend on the view passed in.
    if (std::exchange(it->second, now) != now)
        Q_EMIT bandChanged(it->first);
}

int SpotStore::store(QStringView band, const QString &line, const std::function<int(int)> &random)
{
    auto it = m_indexes.find(band);
    // Each band keeps its own SlotIndex, created empty on its first store and kept across calls,
    // so storeSpot gets the same index for that band every time.
    if (it == m_indexes.end())
        it = m_indexes.emplace(band.toString(), spots::SlotIndex{}).first;
    const int slot = spots::storeSpot(m_profile, band, line, it->second, random);
    changed(band);
    return slot;
}

std::vector<spots::LiveSpot> SpotStore::live(QStringView band, int nowMinute, int timeLimit)
{
    // Reading can drop expired spots from the file, so the revision is checked after the read.
    std::vector<spots::LiveSpot> spots = spots::liveSpots(m_profile, band, nowMinute, timeLimit);
    changed(band);
    return spots;
}

bool SpotStore::remove(QStringView band, QStringView line)
{
    const bool removed = spots::removeSpot(m_profile, band, line);
    changed(band);
    return removed;
}

void SpotStore::takeOwnSpots()
{
    // Keys run from 1 to kOwnSpotKeys inclusive and index slotKeys() directly.
    for (int key = 1; key <= spots::kOwnSpotKeys; ++key) {
        const QString &name = spots::slotKeys()[std::size_t(key)];
        const QString value = m_profile.readFile(spots::kOwnSpotFile, u"SPOT", name, u"");
        if (value.isEmpty())
            continue;
        // The value is cleared in the own-spot file before it is stored, so a later call does not
        // take it again.
        m_profile.writeFile(spots::kOwnSpotFile, u"SPOT", name, u"");
        const QString band = Band_From_Frequency(spots::frequency(value));
        if (band != u"XXX")   // one without a band is dropped
            store(band, value);
    }
}

void SpotStore::multipliersSeen() { m_multipliersSeen = m_profile.revision(spots::kMultiplierFile); }

void SpotStore::look()
{
    static const QStringList bands = [] {
        QStringList names;
        for (const char *band : spots::kBands)
            names << QString::fromLatin1(band);
        return names;
    }();
    // Every band in kBands is checked each look; bandChanged fires once for each band whose
    // revision moved since its last signal.
    for (const QString &band : bands)
        changed(band);
    const std::uint64_t multipliers = m_profile.revision(spots::kMultiplierFile);
    if (std::exchange(m_multipliersSeen, multipliers) != multipliers)
        Q_EMIT multipliersChanged();
}

} // namespace tev
