#pragma once
// The call check's rules, without a window: the master file of known active
// callsigns, and the two searches of an entry the operator is typing: the
// "full" field (every call that contains it) and the "N+1" field (calls of
// its length that differ in one position), from the host's log and from the
// master file, in the order, colours and sizes the window shows them.
#include "sidecar/callsign/joinedlines.h"
#include "sidecar/callsign/worked.h"

#include <QString>
#include <QStringView>

#include <vector>

namespace tev::checks {

// The master file: every line as read (no trimming, no case change), in file
// order, and the lines of each length from 3 to 10 characters. No fixed
// capacity: a real MASTER.SCP loads whole.
class MasterList {
public:
    // "masterrtty.dat" when the contest section ends with "DIGI", else "master.dat".
    static QString fileName(QStringView contestSection);
    // Reads the file; false (and empty) when it cannot be read.
    bool load(const QString &path);
    bool loaded() const { return m_loaded; }
    const std::vector<QString> &lines() const { return m_lines; }
    // Indexes into lines() of the lines of length n, 3 to 10; others: none.
    const std::vector<int> &ofLength(qsizetype n) const;
    // The lines kept for the searches: which contain a text (no wildcards)
    // and which differ from one in one place, in file order, from indexes.
    const JoinedLines &joined() const { return m_joined; }

private:
    std::vector<QString> m_lines;
    JoinedLines m_joined;
    bool m_loaded = false;
};

enum class CheckColour { Dupe, Worked, Master, Overflow };   // red, dark green, black, blue

struct CheckEntry {
    QString text;   // padded with blanks to 10 characters, cut to 10
    CheckColour colour;
    bool big;       // the checked call itself: size 16, italic
    bool operator==(const CheckEntry &) const = default;
};

// One view: entries written at an insertion point that moves behind each.
class CheckField {
public:
    void write(const QString &call, CheckColour colour, bool big = false);
    // The insertion point to the start first: what follows goes behind it.
    void writeAtFront(const QString &call, CheckColour colour, bool big);
    void writeOverflow() { write(QStringLiteral(">>>"), CheckColour::Overflow); }
    const std::vector<CheckEntry> &entries() const { return m_entries; }
    // The view's text: the entries one after the other.
    const QString &text() const { return m_text; }
    bool contains(QStringView s) const { return m_text.contains(s); }

private:
    std::vector<CheckEntry> m_entries;
    QString m_text;
    std::size_t m_at = 0;
};

struct CallCheckOptions {
    bool logSearch = true, masterSearch = true;   // the pop-up's items
    bool fullSearch = true, n1Search = false;     // SETUP/CALLCHECKFULLSEARCH, CALLCHECKN1SEARCH
    int searchLimit = 74;                         // SETUP/MAXSEARCHCALLS - 1
    int contestMode = 0;                          // TEMP/CONTESTMODE: 100 marks no dupes
    QString band;                                 // LASTSETUP/LASTBAND
};

struct CallCheckResult {
    CheckField full, n1;
};

// The entry as searched: one trailing "/P", then "/M", then "/MM", then "/QRP" removed.
QString checkedEntry(QString rxcall);

// Both searches of an entry: the log's first, then the master file's.
CallCheckResult searchCall(const QString &entry, const CallList &log, const MasterList &master,
                           const CallCheckOptions &options);

// The window's timer: searches again when the entry or the band changed; an
// entry shorter than two characters shows nothing.
class CallCheckState {
public:
    // True when the views changed.
    bool tick(const QString &rxcall, const CallList &log, const MasterList &master, const CallCheckOptions &options);
    // The next tick searches again (a pop-up item was toggled).
    void again() { m_checkedCall = QStringLiteral("X"); }
    const CallCheckResult &result() const { return m_result; }

private:
    QString m_checkedCall, m_checkedBand;
    CallCheckResult m_result;
};

} // namespace tev::checks
