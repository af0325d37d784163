#pragma once
// What the call check's indexes must answer, by reading every line: the
// lines that contain a text, and the lines of its length that differ from
// it in at most one position, in order. An empty text is in no line: the
// call check asks nothing for an empty entry.
#include <QStringList>
#include <QStringView>

#include <vector>

namespace testing_support {

inline std::vector<int> readContaining(const QStringList &lines, QStringView text)
{
    std::vector<int> found;
    for (int i = 0; i < lines.size() && !text.isEmpty(); ++i)
        if (lines[i].contains(text))
            found.push_back(i);
    return found;
}

inline std::vector<int> readOneApart(const QStringList &lines, QStringView text)
{
    std::vector<int> found;
    for (int i = 0; i < lines.size() && !text.isEmpty(); ++i) {
        if (lines[i].size() != text.size())
            continue;
        int mismatches = 0;
        for (qsizetype k = 0; k < text.size(); ++k)
            mismatches += lines[i][k] != text[k];
        if (mismatches <= 1)
            found.push_back(i);
    }
    return found;
}

} // namespace testing_support
