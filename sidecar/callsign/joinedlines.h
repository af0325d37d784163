#pragma once
// JoinedLines — lines kept end to end in one text, with what the call check
// asks on every key the operator types answered from indexes, not by
// reading every line:
//  - which lines contain a text: the lines holding each character, each pair
//    and each run of three are kept; a longer text looks only at the lines
//    of its rarest run. The answer comes in line order and stops as soon as
//    the caller has enough (a one-letter entry has 26,000 master lines);
//  - which lines of a text's length differ from it in at most one position:
//    such a line equals the text in its first half or in its second half, so
//    only the lines of the same length that begin or end like the text are
//    compared.
#include <QString>
#include <QStringView>

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace tev {

class JoinedLines {
public:
    void clear();
    void reserve(std::size_t lines) { m_starts.reserve(lines); }
    void append(QStringView line);

    // The indexes of the lines of n characters (below 64), in order.
    const std::vector<int> &ofLength(qsizetype n) const
    {
        static const std::vector<int> kNone;
        return n >= 0 && std::size_t(n) < m_byLength.size() ? m_byLength[std::size_t(n)] : kNone;
    }

    // Calls visit(line) for each line that contains text, in order, until
    // visit returns false.
    template <typename Visit> void forEachContaining(QStringView text, Visit visit) const
    {
        if (text.isEmpty() || text.contains(u'\n'))
            return;
        const std::vector<int> *lines = nullptr;
        for (qsizetype p = 0; p + runLength(text) <= text.size(); ++p) {
            const std::vector<int> *holding = linesHolding(text.sliced(p, runLength(text)));
            if (!holding)
                return;   // a run no line has
            if (!lines || holding->size() < lines->size())
                lines = holding;
        }
        const bool whole = text.size() <= 3;   // the run is the text
        for (int line : *lines)
            if ((whole || lineText(line).contains(text)) && !visit(line))
                return;
    }
    std::vector<int> containing(QStringView text) const
    {
        std::vector<int> found;
        forEachContaining(text, [&](int line) {
            found.push_back(line);
            return true;
        });
        return found;
    }

    // The lines of text's length that differ from it in at most one
    // position (the same text included), in order. Its index is built at
    // the first question (N+1 is a choice of the operator) and kept.
    std::vector<int> oneApart(QStringView text) const;

    QStringView lineText(int line) const
    {
        const qsizetype end = std::size_t(line + 1) < m_starts.size() ? m_starts[std::size_t(line + 1)] : m_all.size();
        return QStringView(m_all).sliced(m_starts[std::size_t(line)], end - m_starts[std::size_t(line)] - 1);
    }

private:
    // Texts of one to three characters are indexed whole; a longer text by its runs of three.
    static qsizetype runLength(QStringView text) { return std::min<qsizetype>(text.size(), 3); }
    static std::uint64_t runKey(QStringView run)
    {
        std::uint64_t key = std::uint64_t(run.size()) << 48;
        for (qsizetype i = 0; i < run.size(); ++i)
            key |= std::uint64_t(run[i].unicode()) << (16 * (run.size() - 1 - i));
        return key;
    }
    // A line's first or second half, with its length: the key of oneApart's index.
    static std::uint64_t halfKey(QStringView line, bool second);
    void indexHalves(int line) const;
    static constexpr qsizetype kHalvesUpTo = 16;   // longer lines are compared one by one
    // One or two characters of ASCII, the most asked, have their place in a
    // table (a call is made of them); every other run is hashed.
    static constexpr int kAscii = 128;
    static int shortSlot(QStringView run)
    {
        if (run.size() > 2 || run[0].unicode() >= kAscii || run.back().unicode() >= kAscii)
            return -1;
        return run.size() == 1 ? run[0].unicode() : kAscii + run[0].unicode() * kAscii + run[1].unicode();
    }
    std::vector<int> &linesOf(QStringView run);
    const std::vector<int> *linesHolding(QStringView run) const;

    QString m_all;                     // every line followed by a line end
    std::vector<qsizetype> m_starts;   // where each line begins
    // One, two or three characters: the lines holding them, in order.
    std::vector<std::vector<int>> m_short;   // by shortSlot
    std::unordered_map<std::uint64_t, std::vector<int>> m_runs;
    mutable std::unordered_map<std::uint64_t, std::vector<int>> m_halves;
    mutable bool m_halvesBuilt = false;
    std::vector<std::vector<int>> m_byLength;
};

} // namespace tev
