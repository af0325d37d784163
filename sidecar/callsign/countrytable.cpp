#include "sidecar/callsign/countrytable.h"

#include "common/folders.h"
#include "common/messagebox.h"
#include "common/textlines.h"

#include <QFile>

#include <array>

namespace tev {

CountryTable::CountryTable(std::vector<CountryEntry> entries) : m_entries(std::move(entries))
{
    m_byCountry.reserve(m_entries.size());
    std::size_t starts = 1;
    for (const CountryEntry &e : m_entries)
        starts += std::size_t(e.prefix.size());
    m_starts.reserve(starts);
    m_zones.reserve(m_entries.size());
    auto twoDigits = [](const QString &zone) { return zone.size() == 1 ? u'0' + zone : zone; };
    for (int i = 0; i < count(); ++i) {
        const QString &prefix = m_entries[std::size_t(i)].prefix;
        for (qsizetype k = 1; k < prefix.size(); ++k)
            m_starts.try_emplace(prefix.first(k), -1);
        int &node = m_starts.try_emplace(prefix, -1).first->second;
        if (node < 0)
            node = i;   // the first line wins
        m_zones.emplace_back(twoDigits(m_entries[std::size_t(i)].cqZone), twoDigits(m_entries[std::size_t(i)].ituZone));
        m_byCountry.try_emplace(m_entries[std::size_t(i)].dxcc, i);
    }
}

int CountryTable::findPrefix(QStringView key) const
{
    const auto it = m_starts.find(key);
    return it == m_starts.end() ? -1 : it->second;
}

int CountryTable::findLongestPrefix(QStringView text) const
{
    // A longer prefix than a start that begins none cannot match: walk on
    // while the start begins some prefix, keep the last one that is one.
    int match = -1;
    std::size_t h = PrefixHashing::kBasis;
    for (qsizetype k = 1; k <= text.size(); ++k) {
        h = PrefixHashing::step(h, text[k - 1].unicode());
        const auto it = m_starts.find(PrefixHashing::Hashed{text.first(k), h});
        if (it == m_starts.end())
            break;
        if (it->second >= 0)
            match = it->second;
    }
    return match;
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
