#pragma once
// JoinedLines — lines kept end to end in one text, so that "which lines
// contain this text" is one fast search through the whole instead of a
// search per line (the call check asks it on every key the operator types);
// for three characters and more, the lines holding each run of three
// characters are kept too, and only the lines of the entry's rarest run are
// looked at.
#include <QString>
#include <QStringView>

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace tev {

class JoinedLines {
public:
    void clear()
    {
        m_all.clear();
        m_starts.clear();
        m_runs.clear();
        m_byLength.clear();
    }
    void reserve(std::size_t lines) { m_starts.reserve(lines); }
    void append(QStringView line)
    {
        const int index = int(m_starts.size());
        m_starts.push_back(m_all.size());
        m_all += line;
        m_all += u'\n';
        if (line.size() < 64) {
            if (m_byLength.size() <= std::size_t(line.size()))
                m_byLength.resize(std::size_t(line.size()) + 1);
            m_byLength[std::size_t(line.size())].push_back(index);
        }
        for (qsizetype p = 0; p + 3 <= line.size(); ++p) {
            std::vector<int> &lines = m_runs[runKey(line.sliced(p, 3))];
            if (lines.empty() || lines.back() != index)
                lines.push_back(index);
        }
    }
    // The indexes of the lines of n characters (below 64), in order.
    const std::vector<int> &ofLength(qsizetype n) const
    {
        static const std::vector<int> kNone;
        return n >= 0 && std::size_t(n) < m_byLength.size() ? m_byLength[std::size_t(n)] : kNone;
    }
    // The indexes of the lines that contain text, in order.
    std::vector<int> containing(QStringView text) const
    {
        std::vector<int> found;
        if (text.isEmpty() || text.contains(u'\n'))
            return found;
        if (text.size() >= 3) {
            const std::vector<int> *rarest = nullptr;
            for (qsizetype p = 0; p + 3 <= text.size(); ++p) {
                const auto it = m_runs.find(runKey(text.sliced(p, 3)));
                if (it == m_runs.end())
                    return found;   // a run no line has
                if (!rarest || it->second.size() < rarest->size())
                    rarest = &it->second;
            }
            for (int line : *rarest)
                if (text.size() == 3 || lineText(line).contains(text))
                    found.push_back(line);
            return found;
        }
        for (qsizetype at = m_all.indexOf(text); at >= 0;) {
            const int line = int(std::upper_bound(m_starts.begin(), m_starts.end(), at) - m_starts.begin()) - 1;
            found.push_back(line);
            const qsizetype next = std::size_t(line + 1) < m_starts.size() ? m_starts[std::size_t(line + 1)] : m_all.size();
            at = m_all.indexOf(text, next);   // on to the next line
        }
        return found;
    }

private:
    static std::uint64_t runKey(QStringView run)
    {
        return std::uint64_t(run[0].unicode()) << 32 | std::uint64_t(run[1].unicode()) << 16 | run[2].unicode();
    }
    QStringView lineText(int line) const
    {
        const qsizetype end = std::size_t(line + 1) < m_starts.size() ? m_starts[std::size_t(line + 1)] : m_all.size();
        return QStringView(m_all).sliced(m_starts[std::size_t(line)], end - m_starts[std::size_t(line)] - 1);
    }

    QString m_all;                     // every line followed by a line end
    std::vector<qsizetype> m_starts;   // where each line begins
    std::unordered_map<std::uint64_t, std::vector<int>> m_runs;   // three characters: the lines holding them
    std::vector<std::vector<int>> m_byLength;
};

} // namespace tev
