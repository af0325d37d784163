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

// The prefix index hashes a text character by character (FNV-1a), so one
// pass over a call gives the hash of every start of it.
struct PrefixHashing {
    static constexpr std::size_t kBasis = 14695981039346656037ull;
    static constexpr std::size_t step(std::size_t h, char16_t c) { return (h ^ c) * 1099511628211ull; }
    struct Hashed {
        QStringView text;
        std::size_t hash;
    };
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(QStringView s) const noexcept
        {
            std::size_t h = kBasis;
            for (QChar c : s)
                h = step(h, c.unicode());
            return h;
        }
        std::size_t operator()(const Hashed &h) const noexcept { return h.hash; }
    };
    struct Equal {
        using is_transparent = void;
        bool operator()(QStringView a, QStringView b) const noexcept { return a == b; }
        bool operator()(const Hashed &a, QStringView b) const noexcept { return a.text == b; }
        bool operator()(QStringView a, const Hashed &b) const noexcept { return a == b.text; }
    };
};

class CountryTable {
public:
    CountryTable() = default;
    explicit CountryTable(std::vector<CountryEntry> entries);

    int count() const { return int(m_entries.size()); }
    const CountryEntry &entry(int i) const { return m_entries[std::size_t(i)]; }
    const std::vector<CountryEntry> &entries() const { return m_entries; }

    // The first entry whose prefix equals key exactly, or -1.
    int findPrefix(QStringView key) const;
    // The entry of the longest start of text that is a prefix (the first
    // line among equal ones), or -1: one walk forward over the text, a lookup
    // per character until no prefix starts that way.
    int findLongestPrefix(QStringView text) const;
    // The same by scanning every entry in file order (the reference).
    int scanPrefix(QStringView key) const;
    // The first entry of this country, or -1.
    int findCountry(QStringView dxcc) const;
    // An entry's zones in two digits ("05"), made once at load.
    const QString &cqZone(int i) const { return m_zones[std::size_t(i)].first; }
    const QString &ituZone(int i) const { return m_zones[std::size_t(i)].second; }

private:
    std::vector<CountryEntry> m_entries;
    // Every start of every prefix: the entry when it is a prefix itself (the
    // first line among equal ones), else -1. A call is walked forward until
    // its start is no start of a prefix.
    std::unordered_map<QString, int, PrefixHashing::Hash, PrefixHashing::Equal> m_starts;
    std::unordered_map<QString, int, ExactHash, ExactEqual> m_byCountry;
    std::vector<std::pair<QString, QString>> m_zones;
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
