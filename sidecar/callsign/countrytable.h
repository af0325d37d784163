#pragma once
// CountryTable — Responsibilities: the country list as the host writes it:
// eight parallel text files in Temp, line i of each making entry i, and the
// lookups the evaluation needs: the first entry whose prefix equals a text,
// and the first entry of a country.
// Collaborations: loaded once at start-up (Country_Files_Load); read by the
// callsign evaluation on every spot, so lookups go through hash indexes that
// answer exactly what a scan in file order would (first line wins).
#include "common/profile.h"

#include <QString>
#include <QStringView>

#include <unordered_map>
#include <vector>

namespace tev {

struct CountryEntry {
    QString dxcc, prefix, continent, cqZone, ituZone, nord, west, country;
};

// The eight files, in the order they are read.
inline constexpr const char *kCountryFiles[8] = {
    "ctyDXCCFile.dat",  "ctyPrefixFile.dat", "ctyContinentFile.dat", "ctyCQZoneFile.dat",
    "ctyITUZoneFile.dat", "ctyNordFile.dat",  "ctyWestFile.dat",      "ctyCountryFile.dat"};

class CountryTable {
public:
    CountryTable() = default;
    explicit CountryTable(std::vector<CountryEntry> entries);

    int count() const { return int(m_entries.size()); }
    const CountryEntry &entry(int i) const { return m_entries[std::size_t(i)]; }
    const std::vector<CountryEntry> &entries() const { return m_entries; }

    // The first entry whose prefix equals key exactly, or -1.
    int findPrefix(QStringView key) const;
    // The length of the longest prefix: no longer start of a call can match.
    qsizetype longestPrefix() const { return m_longestPrefix; }
    // The same by scanning every entry in file order (the reference).
    int scanPrefix(QStringView key) const;
    // The first entry of this country, or -1.
    int findCountry(QStringView dxcc) const;

private:
    std::vector<CountryEntry> m_entries;
    std::unordered_map<QString, int, ExactHash, ExactEqual> m_byPrefix, m_byCountry;
    qsizetype m_longestPrefix = 0;
};

// What loading found: the table (entries read completely stay) and the
// message for the operator, if any.
struct CountryLoad {
    CountryTable table;
    QString failure;        // empty: all went well
    QString failureTitle;
};
CountryLoad readCountryFiles(const QString &tempPath);

} // namespace tev
