/*
 * Provides the worked-call matching: a Visual Basic "Like"-style wildcard matcher, the band-marker
 * test, and CallList, which mirrors the host's ".cal" and ".ban" files as parallel vectors of
 * calls and band markers, one entry per line. load must run before status; it looks at the files
 * at most once per profile checking pass and re-reads them only when the ".cal" path or its
 * modification time changed. status finds a call's first line, through m_firstByCall for a plain
 * call or a linear wildcard scan, and tests that line's band markers.
 */
#include "sidecar/callsign/worked.h"

#include "common/folders.h"
#include "common/logfile.h"
#include "common/messagebox.h"
#include "common/textlines.h"
#include "common/utilities.h"

#include <QFile>

namespace tev {
namespace {

void readLines(const QString &path, std::vector<QString> &lines)
{
    // A file that cannot be read leaves lines as they were, empty at both call sites.
    if (const auto read = readTextLines(path))
        lines.assign(read->begin(), read->end());
}

void failed(const QString &title, const QString &path)
{
    BoxRequest box;
    box.title = title;
    box.text = QStringLiteral("Load file %1 failed").arg(path);
    Message_Box(box);
}

// One character against a "[...]" list starting after the '['; returns the
// position after the ']' or -1 when the list does not match (or is open).
qsizetype matchList(QStringView pattern, qsizetype p, QChar c)
{
    // A leading '!' negates; the first character after '[' (or after '!') is taken literally even
    // when it is ']', so "[]A]" matches ']' or 'A'.
    bool negate = p < pattern.size() && pattern[p] == u'!';
    if (negate)
        ++p;
    bool found = false;
    const qsizetype first = p;
    for (; p < pattern.size() && (pattern[p] != u']' || p == first); ++p) {
        // A '-' makes a range only between two characters and not directly before the closing ']',
        // so "[A-]" lists 'A' and '-'.
        if (p + 2 < pattern.size() && pattern[p + 1] == u'-' && pattern[p + 2] != u']') {
            found = found || (c >= pattern[p] && c <= pattern[p + 2]);
            p += 2;
        } else {
            found = found || c == pattern[p];
        }
    }
    if (p >= pattern.size())
        return -1;
    return found != negate ? p + 1 : -1;
}

} // namespace

bool hasWildcards(QStringView pattern)
{
    for (QChar c : pattern)
        if (c == u'*' || c == u'?' || c == u'#' || c == u'[')
            return true;
    return false;
}

bool wildcardMatch(QStringView text, QStringView pattern)
{
    // Greedy matching with backtracking to the last '*': starP is the pattern position after the
    // star, starT the text position where the star's run ends. On a mismatch the star takes one
    // more character, and matching resumes from starP. "W1AW" against "W*W": 'W' matches; at '1'
    // and 'A' the star grows; the final 'W' matches and the pattern is used up.
    qsizetype t = 0, p = 0, starP = -1, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            starP = ++p;
            starT = t;
            continue;
        }
        qsizetype next = -1;
        if (p < pattern.size()) {
            const QChar pc = pattern[p];
            if (pc == u'?')
                next = p + 1;
            else if (pc == u'#')
                next = text[t].isDigit() && text[t] <= u'9' ? p + 1 : -1;
            else if (pc == u'[')
                next = matchList(pattern, p + 1, text[t]);
            else
                next = pc == text[t] ? p + 1 : -1;
        }
        if (next >= 0) {
            p = next;
            ++t;
        } else if (starP >= 0) {
            p = starP;
            t = ++starT;
        } else {
            return false;
        }
    }
    // Trailing stars match an empty rest, so "W1*" matches "W1".
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

bool containsBandMarker(QStringView markers, QStringView band)
{
    // With no band, any 'M' in the markers counts as worked on it.
    if (band.isEmpty())
        return markers.contains(u'M');
    // Every occurrence of band is tried until one is followed by 'M': with markers "40M 20M", band
    // "20" is found at index 4 before 'M' and gives true; band "4" finds only "40" and gives
    // false.
    for (qsizetype i = markers.indexOf(band); i >= 0; i = markers.indexOf(band, i + 1))
        if (i + band.size() < markers.size() && markers[i + band.size()] == u'M')
            return true;
    return false;
}

void CallList::load(const QString &tempPath, const QString &logBase)
{
    const std::uint64_t pass = Profile::checkingPass();
    // Compares against the stored tempPath + logBase by length, prefix and suffix, without
    // building the joined string each call.
    const bool sameLog = m_asked.size() == tempPath.size() + logBase.size() && QStringView(m_asked).startsWith(tempPath)
        && QStringView(m_asked).endsWith(logBase);
    // A pass of 0 never short-circuits, so every call before the first pass looks at the files.
    if (pass != 0 && pass == m_checkedPass && sameLog)
        return;   // looked at in this pass already
    m_checkedPass = pass;
    m_asked = tempPath + logBase;
    // The ".cal" file found last time, while it is there: one stat() a pass.
    QString cal = m_calPath;
    // The cached path is only stat()ed for the same log and after it was once found; otherwise
    // time -1 forces a new resolvePath.
    qint64 time = sameLog && m_calTime >= 0 ? fileModificationTime(cal) : -1;
    if (time < 0) {   // another log, or gone: look for it (perhaps in another letter case)
        cal = resolvePath(tempPath + logBase + QStringLiteral(".cal"));
        time = fileModificationTime(cal);
    }
    // Another log is another list, whatever its file's time.
    if (time == m_calTime && cal == m_calPath) {
        m_loaded = true;
        return;
    }
    const QString ban = resolvePath(tempPath + logBase + QStringLiteral(".ban"));
    // Time and path are stored before the failure checks, so a missing file is reported once and
    // again only after its time or path changes.
    m_calTime = time;
    m_calPath = cal;
    if (time < 0) {
        failed(QStringLiteral("Load Call-File"), cal);
        m_loaded = false;
        return;
    }
    if (!QFile::exists(ban)) {
        failed(QStringLiteral("Load BandLogCall-File"), ban);
        m_loaded = false;
        return;
    }
    std::vector<QString> calls, bands;
    readLines(cal, calls);
    readLines(ban, bands);
    // "XXX" has no 'M', so these calls are worked on no band, not even for an empty band; band
    // lines beyond the calls are cut off.
    bands.resize(calls.size(), QStringLiteral("XXX"));   // calls beyond the band file: no band
    m_calls = std::move(calls);
    m_bands = std::move(bands);
    m_firstByCall.clear();
    m_firstByCall.reserve(m_calls.size());
    m_joined.clear();
    m_joined.reserve(m_calls.size());
    for (int i = 0; i < count(); ++i) {
        // try_emplace keeps a repeated call's first line, the same line the wildcard scan would
        // find first.
        m_firstByCall.try_emplace(m_calls[std::size_t(i)], i);
        m_joined.append(m_calls[std::size_t(i)]);
    }
    m_loaded = true;
}

int CallList::status(QStringView pattern, QStringView band) const
{
    if (!m_loaded || m_calls.empty())
        return NotLoaded;
    int first = -1;
    if (!hasWildcards(pattern)) {
        const auto it = m_firstByCall.find(pattern);
        first = it == m_firstByCall.end() ? -1 : it->second;
    } else {
        // The scan runs in file order and stops at the first matching call.
        for (int i = 0; i < count() && first < 0; ++i)
            if (wildcardMatch(m_calls[std::size_t(i)], pattern))
                first = i;
    }
    if (first < 0)
        return NotWorked;
    // Only the first matching line's bands decide between ThisBand and OtherBand.
    return containsBandMarker(m_bands[std::size_t(first)], band) ? ThisBand : OtherBand;
}

} // namespace tev
