#include "sidecar/callsign/countrytable.h"

#include "common/folders.h"
#include "common/messagebox.h"
#include "common/textlines.h"

#include <QFile>

#include <algorithm>
#include <array>

namespace tev {

CountryTable::CountryTable(std::vector<CountryEntry> entries) : m_entries(std::move(entries))
{
    m_byPrefix.reserve(m_entries.size());
    m_zones.reserve(m_entries.size());
    auto twoDigits = [](const QString &zone) { return zone.size() == 1 ? u'0' + zone : zone; };
    for (int i = 0; i < count(); ++i) {
        m_byPrefix.try_emplace(m_entries[std::size_t(i)].prefix, i);    // the first line wins
        m_longestPrefix = std::max(m_longestPrefix, m_entries[std::size_t(i)].prefix.size());
        m_zones.emplace_back(twoDigits(m_entries[std::size_t(i)].cqZone), twoDigits(m_entries[std::size_t(i)].ituZone));
        m_byCountry.try_emplace(m_entries[std::size_t(i)].dxcc, i);
    }
}

int CountryTable::findPrefix(QStringView key) const
{
    const auto it = m_byPrefix.find(key);
    return it == m_byPrefix.end() ? -1 : it->second;
}

int CountryTable::findLongestPrefix(QStringView text) const
{
    const qsizetype longest = std::min(text.size(), m_longestPrefix);
    constexpr qsizetype kOnStack = 32;
    std::size_t onStack[kOnStack + 1];
    std::vector<std::size_t> onHeap;
    std::size_t *hashes = onStack;
    if (longest > kOnStack) {
        onHeap.resize(std::size_t(longest) + 1);
        hashes = onHeap.data();
    }
    std::size_t h = PrefixHashing::kBasis;
    for (qsizetype k = 1; k <= longest; ++k) {
        h = PrefixHashing::step(h, text[k - 1].unicode());
        hashes[k] = h;
    }
    for (qsizetype k = longest; k >= 1; --k) {
        const auto it = m_byPrefix.find(PrefixHashing::Hashed{text.first(k), hashes[k]});
        if (it != m_byPrefix.end())
            return it->second;
    }
    return -1;
}

int CountryTable::scanPrefix(QStringView key) const
{
    for (int i = 0; i < count(); ++i)
        if (m_entries[std::size_t(i)].prefix == key)
            return i;
    return -1;
}

int CountryTable::findCountry(QStringView dxcc) const
{
    const auto it = m_byCountry.find(dxcc);
    return it == m_byCountry.end() ? -1 : it->second;
}

namespace {

// One country file as lines, or not opened.
struct LineFile {
    QList<QString> lines;
    bool opened = false;
};

LineFile readLines(const QString &path)
{
    auto lines = readTextLines(resolvePath(path));
    return lines ? LineFile{std::move(*lines), true} : LineFile{};
}

} // namespace

CountryLoad readCountryFiles(const QString &tempPath)
{
    CountryLoad load;
    std::array<LineFile, 8> files;
    files[0] = readLines(tempPath + QLatin1String(kCountryFiles[0]));
    if (!files[0].opened) {
        load.failureTitle = QStringLiteral("Load CTY-Files");
        load.failure = QStringLiteral("Load file %1 failed").arg(QLatin1String(kCountryFiles[0]));
        return load;
    }
    for (std::size_t f = 1; f < files.size(); ++f)
        files[f] = readLines(tempPath + QLatin1String(kCountryFiles[f]));

    std::vector<CountryEntry> entries;
    entries.reserve(std::size_t(files[0].lines.size()));
    for (qsizetype i = 0; i < files[0].lines.size(); ++i) {
        bool complete = true;
        for (const LineFile &f : files)
            complete = complete && f.opened && i < f.lines.size();
        if (!complete) {
            load.failure = QStringLiteral("Could not load CTY-Files");
            break;
        }
        entries.push_back({files[0].lines[i], files[1].lines[i], files[2].lines[i], files[3].lines[i],
                           files[4].lines[i], files[5].lines[i], files[6].lines[i], files[7].lines[i]});
    }
    load.table = CountryTable(std::move(entries));
    return load;
}

} // namespace tev
