#pragma once
// SpotStore — Responsibilities: the station's band files and multiplier file
// as one store: a spot put in by the slot rules, taken out, read live (the
// expired ones dropped from the file); the own spots moved in; and a signal
// for every change: bandChanged(band) for a band file, multipliersChanged()
// for Temp\multiwindow.ini, at once for what goes through the store, at its
// next look for another writer's change (the host, a spot written by
// another part of this process, the second radio's copy). The looks run
// while someone listens, as often as a band map follows its radio (kLookMs).
// Collaborations: the Profile (the files' revisions, batched writes); the
// slot rules and the spot line (spotfiles.h).
#include "sidecar/spots/spotfiles.h"

#include <QObject>
#include <QTimer>

#include <map>

namespace tev {

class Profile;

class SpotStore final : public QObject {
    Q_OBJECT
public:
    explicit SpotStore(const Profile &profile, QObject *parent = nullptr);

    int store(QStringView band, const QString &line, const std::function<int(int)> &random = {});
    // The band's live spots in slot order; the expired ones leave the file.
    std::vector<spots::LiveSpot> live(QStringView band, int nowMinute, int timeLimit);
    bool remove(QStringView band, QStringView line);
    // The own spots (Temp\bandmap_myself.ini) moved into their band files.
    void takeOwnSpots();
    // The multiplier file as it is now counts as seen: a window's own
    // rewrite of it is no news to that window.
    void multipliersSeen();
    // Every file looked at once: a change since the last look is signalled.
    void look();

    static constexpr int kLookMs = 350;

Q_SIGNALS:
    void bandChanged(const QString &band);
    void multipliersChanged();

private:
    void changed(QStringView band);

    const Profile &m_profile;
    std::map<QString, spots::SlotIndex, std::less<>> m_indexes;   // by band
    std::map<QString, std::uint64_t, std::less<>> m_seen;         // a band file's revision when last signalled
    std::uint64_t m_multipliersSeen = 0;
    QTimer m_look;
};

} // namespace tev
