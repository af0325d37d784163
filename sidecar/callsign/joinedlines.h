#pragma once
// JoinedLines — lines kept end to end in one text, so that "which lines
// contain this text" is one fast search through the whole instead of a
// search per line (the call check asks it on every key the operator types).
#include <QString>
#include <QStringView>

#include <algorithm>
#include <vector>

namespace tev {

class JoinedLines {
public:
    void clear()
    {
        m_all.clear();
        m_starts.clear();
    }
    void reserve(std::size_t lines) { m_starts.reserve(lines); }
    void append(QStringView line)
    {
        m_starts.push_back(m_all.size());
        m_all += line;
        m_all += u'\n';
    }
    // The indexes of the lines that contain text, in order.
    std::vector<int> containing(QStringView text) const
    {
        std::vector<int> found;
        if (text.isEmpty() || text.contains(u'\n'))
            return found;
        for (qsizetype at = m_all.indexOf(text); at >= 0;) {
            const int line = int(std::upper_bound(m_starts.begin(), m_starts.end(), at) - m_starts.begin()) - 1;
            found.push_back(line);
            const qsizetype next = std::size_t(line + 1) < m_starts.size() ? m_starts[std::size_t(line + 1)] : m_all.size();
            at = m_all.indexOf(text, next);   // on to the next line
        }
        return found;
    }

private:
    QString m_all;                     // every line followed by a line end
    std::vector<qsizetype> m_starts;   // where each line begins
};

} // namespace tev
