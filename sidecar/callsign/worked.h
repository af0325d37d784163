#pragma once
// CallList — Responsibilities: the host's list of worked callsigns (".cal")
// and their bands (".ban") in memory, re-read only when the ".cal" file's
// modification time changes (looked at once a pass of the event loop, like
// the profile files), and the worked status of a callsign on a band.
// Collaborations: every spot of every band map redraw and cluster line asks
// it, so a plain callsign is answered from a hash index; a pattern with
// wildcards goes through the matcher.
#include "common/profile.h"
#include "sidecar/callsign/joinedlines.h"

#include <QString>
#include <QStringView>

#include <unordered_map>
#include <vector>

namespace tev {

// The Visual Basic "Like" match: "*" any run, "?" one character, "#" one
// digit, "[...]" one character of a list ("[!...]" not of it, "A-Z" ranges);
// anything else stands for itself, case-sensitive.
bool wildcardMatch(QStringView text, QStringView pattern);
bool hasWildcards(QStringView pattern);

// Whether a text of band markers ("40M 20M") holds the marker of band
// ("20" gives "20M"); a substring test, so "2" is found in "12M".
bool containsBandMarker(QStringView markers, QStringView band);

class CallList {
public:
    enum Status { NotLoaded = 0, NotWorked = 1, OtherBand = 2, ThisBand = 3 };

    // Call_Files_Load: reloads both files when the ".cal" file's time (or the
    // log) changed. A missing file is shown in a box once per change.
    void load(const QString &tempPath, const QString &logBase);
    // Call_Worked_Status.
    int status(QStringView pattern, QStringView band) const;

    bool loaded() const { return m_loaded; }
    int count() const { return int(m_calls.size()); }
    const QString &call(int i) const { return m_calls[std::size_t(i)]; }
    const QString &bands(int i) const { return m_bands[std::size_t(i)]; }
    // The calls end to end, for searches through all of them at once.
    const JoinedLines &joinedCalls() const { return m_joined; }

private:
    std::vector<QString> m_calls, m_bands;
    JoinedLines m_joined;
    std::unordered_map<QString, int, ExactHash, ExactEqual> m_firstByCall;
    bool m_loaded = false;
    QString m_calPath;           // the file the time belongs to
    QString m_asked;             // the Temp folder and log base of the last check
    std::uint64_t m_checkedPass = 0;   // the files are looked at once a pass
    qint64 m_calTime = -2;       // modification time in ns at the last load; -1 missing
};

} // namespace tev
