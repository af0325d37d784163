/*
 * Builds and queries the indexes behind JoinedLines. append stores each line with a trailing line
 * end, records where it starts, and lists its index under its length and under every run of one to
 * three characters. Lines arrive in index order, so each list stays sorted. The half-key index for
 * oneApart is built at the first such query, and after that append keeps it current. That index
 * and its built flag are mutable so that the const query can fill them. clear drops all of this
 * state, including the flag.
 */
#include "sidecar/callsign/joinedlines.h"

namespace tev {

void JoinedLines::clear()
{
    m_all.clear();
    m_starts.clear();
    m_short.clear();
    m_runs.clear();
    m_halves.clear();
    m_halvesBuilt = false;
    m_byLength.clear();
}

void JoinedLines::append(QStringView line)
{
    const int index = int(m_starts.size());
    m_starts.push_back(m_all.size());
    m_all += line;
    m_all += u'\n';
    // Lines of 64 characters or more are not listed, so ofLength finds nothing for them.
    if (line.size() < 64) {
        if (m_byLength.size() <= std::size_t(line.size()))
            m_byLength.resize(std::size_t(line.size()) + 1);
        m_byLength[std::size_t(line.size())].push_back(index);
    }
    for (qsizetype n = 1; n <= 3; ++n) {
        for (qsizetype p = 0; p + n <= line.size(); ++p) {
            std::vector<int> &lines = linesOf(line.sliced(p, n));
            // Without this check, a run that appears twice in one line, such as "A" in "AA1A",
            // would list the line twice.
            if (lines.empty() || lines.back() != index)
                lines.push_back(index);
        }
    }
    if (m_halvesBuilt)
        indexHalves(index);
}

void JoinedLines::indexHalves(int line) const
{
    const QStringView text = lineText(line);
    // One character cannot be split into two halves, and lines longer than kHalvesUpTo are scanned
    // one by one in oneApart instead.
    if (text.size() < 2 || text.size() > kHalvesUpTo)
        return;
    for (bool second : {false, true}) {
        std::vector<int> &lines = m_halves[halfKey(text, second)];
        if (lines.empty() || lines.back() != line)
            lines.push_back(line);
    }
}

std::vector<int> &JoinedLines::linesOf(QStringView run)
{
    const int slot = shortSlot(run);
    if (slot < 0)
        return m_runs[runKey(run)];
    // Allocated at the first short run: 128 single slots plus 128×128 pair slots. "K" takes slot
    // 75, and "KA" takes 128 + 75×128 + 65 = 9793.
    if (m_short.empty())
        m_short.resize(kAscii + kAscii * kAscii);
    return m_short[std::size_t(slot)];
}

const std::vector<int> *JoinedLines::linesHolding(QStringView run) const
{
    const int slot = shortSlot(run);
    if (slot >= 0) {
        // The table may not exist yet if no short run has been appended.
        if (std::size_t(slot) >= m_short.size() || m_short[std::size_t(slot)].empty())
            return nullptr;
        return &m_short[std::size_t(slot)];
    }
    const auto it = m_runs.find(runKey(run));
    return it == m_runs.end() ? nullptr : &it->second;
}

std::uint64_t JoinedLines::halfKey(QStringView line, bool second)
{
    // For a length of 5, the first half is two characters and the second half is three.
    const qsizetype middle = line.size() / 2;
    const QStringView half = second ? line.sliced(middle) : line.first(middle);
    // FNV-1a over the half, mixed with the length and the side; two halves
    // with one key only add lines that the comparison then leaves out.
    std::uint64_t key = 14695981039346656037ull ^ (std::uint64_t(line.size()) << 1 | (second ? 1 : 0));
    for (QChar c : half) {
        key ^= c.unicode();
        key *= 1099511628211ull;
    }
    return key;
}

std::vector<int> JoinedLines::oneApart(QStringView text) const
{
    auto differsInOnePlace = [&](int line) {
        const QStringView other = lineText(line);
        if (other.size() != text.size())
            return false;
        int mismatches = 0;
        for (qsizetype i = 0; i < text.size(); ++i)
            if (other[i] != text[i] && ++mismatches > 1)
                return false;
        return true;
    };
    std::vector<int> found;
    // No stored line holds a line end, so such a text can match nothing.
    if (text.isEmpty() || text.contains(u'\n'))
        return found;
    if (text.size() < 2 || text.size() > kHalvesUpTo) {
        for (int line : ofLength(text.size()))
            if (differsInOnePlace(line))
                found.push_back(line);
        return found;
    }
    if (!m_halvesBuilt) {
        m_halves.reserve(m_starts.size() * 2);   // two halves a line, mostly their own
        for (int line = 0; line < int(m_starts.size()); ++line)
            indexHalves(line);
        m_halvesBuilt = true;
    }
    static const std::vector<int> kNone;
    auto linesOf = [&](bool second) -> const std::vector<int> & {
        const auto it = m_halves.find(halfKey(text, second));
        return it == m_halves.end() ? kNone : it->second;
    };
    // A line that differs in one position keeps the other half unchanged, so it appears in at
    // least one list. The text itself appears in both lists.
    const std::vector<int> &first = linesOf(false), &second = linesOf(true);
    // Both lists are in order: merged, a line in both is taken once.
    auto a = first.begin(), b = second.begin();
    while (a != first.end() || b != second.end()) {
        int line;
        if (b == second.end() || (a != first.end() && *a < *b))
            line = *a++;
        else if (a == first.end() || *b < *a)
            line = *b++;
        else {
            line = *a++;
            ++b;
        }
        if (differsInOnePlace(line))
            found.push_back(line);
    }
    return found;
}

} // namespace tev
