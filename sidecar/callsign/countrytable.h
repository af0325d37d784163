#pragma once
// CountryTable — Responsibilities: the country list as the host writes it:
// eight parallel text files in Temp, line i of each making entry i, and the
// lookups the evaluation needs: the first entry whose prefix equals a text,
// the entry of the longest prefix a call starts with, and the first entry of
// a country.
// Collaborations: loaded once at start-up (Country_Files_Load); read by the
// callsign evaluation on every spot. The lines of a country share their
// fields (an entity); every text is kept once; the prefixes form a trie, so
// a call is walked once, character by character, and every lookup answers
// exactly what a scan in file order would (first line wins).
#include "sidecar/callsign/textpool.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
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
    // An entry's fields but its prefix, as ids of the table's texts; the
    // zones also in two digits ("05").
    struct Entity {
        int dxcc, continent, cqZone, ituZone, nord, west, country;
        int cqZone2, ituZone2;
        bool europe;   // continent "EU"
    };

    CountryTable();
    explicit CountryTable(const std::vector<CountryEntry> &entries);

    int count() const { return int(m_lines.size()); }
    CountryEntry entry(int i) const;
    std::vector<CountryEntry> entries() const;
    QStringView prefix(int i) const
    {
        const Line &l = m_lines[std::size_t(i)];
        return QStringView(m_prefixes).sliced(l.prefixAt, l.prefixLength);
    }
    int entityOf(int i) const { return int(m_lines[std::size_t(i)].entity); }
    const Entity &entity(int e) const { return m_entities[std::size_t(e)]; }
    int entityCount() const { return int(m_entities.size()); }
    const QString &text(int id) const { return m_texts.text(id); }

    // The first entry whose prefix equals key exactly, or -1.
    int findPrefix(QStringView key) const;
    // The entry of the longest start of text that is a prefix (the first
    // line among equal ones), or -1: one walk forward over the text, one
    // step per character until no prefix starts that way.
    int findLongestPrefix(QStringView text) const;
    // The same by scanning every entry in file order (the reference).
    int scanPrefix(QStringView key) const;
    // The first entry of this country, or -1.
    int findCountry(QStringView dxcc) const;
    // The same for the country text with this id.
    int firstOfCountry(int dxccText) const
    {
        return std::size_t(dxccText) < m_firstOfText.size() ? m_firstOfText[std::size_t(dxccText)] : -1;
    }

    // Tells this table's contents apart from another's, for answers kept
    // per entity (copies share it: their contents are the same).
    std::uint64_t serial() const { return m_serial; }
    std::size_t memoryBytes() const;

    // Building, line by line in file order; prefixes and fields as text ids.
    class Builder;

private:
    struct Line {
        std::uint32_t prefixAt, prefixLength, entity;
    };
    // One step of the trie: from node `parent` over one character. The
    // node's entry is the first line whose prefix ends there, or -1.
    struct Edge {
        std::uint64_t key = kNoEdge;
        std::int32_t node = 0, entry = -1;
    };
    static constexpr std::uint64_t kNoEdge = ~0ull;
    static std::uint64_t edgeKey(std::uint32_t parent, char16_t c) { return std::uint64_t(parent) << 16 | c; }
    // Any table size: the mixed key's top half scaled to it.
    std::size_t edgeSlot(std::uint64_t key) const
    {
        return std::size_t(((key * 0x9E3779B97F4A7C15ull) >> 32) * m_edges.size() >> 32);
    }
    const Edge *findEdge(std::uint32_t parent, char16_t c) const;
    Edge &addEdge(std::uint32_t parent, char16_t c);
    void resizeEdges(std::size_t slots);

    std::uint64_t m_serial;
    TextPool m_texts{TextPool::Lifetime::Process};
    QString m_prefixes;   // every prefix, one after the other
    std::vector<Line> m_lines;
    std::vector<Entity> m_entities;
    std::vector<Edge> m_edges;
    std::uint32_t m_nodes = 1;   // the root is node 0
    std::int32_t m_emptyPrefix = -1;
    std::vector<std::int32_t> m_firstOfText;   // by text id: the first entry of that country
};

class CountryTable::Builder {
public:
    Builder();
    void reserve(std::size_t lines);
    TextPool &texts() { return m_table.m_texts; }
    QString &prefixes() { return m_table.m_prefixes; }
    // One line whose prefix was appended to prefixes() from prefixAt on;
    // fields: dxcc, continent, cqZone, ituZone, nord, west, country.
    void addLine(qsizetype prefixAt, const int (&fields)[7]);
    CountryTable take();

private:
    CountryTable m_table;
    int m_last[7] = {-1, -1, -1, -1, -1, -1, -1};
};

// What loading found: the table (entries read completely stay) and the
// message for the operator, if any.
struct CountryLoad {
    CountryTable table;
    QString failure;        // empty: all went well
    QString failureTitle;
};
CountryLoad readCountryFiles(const QString &tempPath);
// The same from the eight files' bytes, in kCountryFiles order.
CountryLoad countryFilesFromBytes(const std::array<QByteArray, 8> &bytes);

} // namespace tev
