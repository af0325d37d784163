#pragma once
// TextPool — Responsibilities: distinct short texts, each kept once as a
// QString and found again by its text, so that a text repeated many times
// (a country's name on each of its lines, a WPX prefix on every spot) costs
// one string and hands out copies that share it: no allocation once seen.
// A pool may keep its texts for the life of the process: its strings then
// point at storage that is never given back, so copying one counts no
// references (the evaluation hands out a dozen per call) and a copy stays
// good after the pool is gone.
// Collaborations: the country table keeps its column values here; the
// callsign evaluation keeps the prefixes and call areas it has built.
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace tev {

class TextPool {
public:
    enum class Lifetime { Pool, Process };
    explicit TextPool(Lifetime lifetime = Lifetime::Pool) : m_lifetime(lifetime) {}

    // The id of text, or -1.
    int find(QStringView text) const;
    // The id of text, added when new.
    int add(QStringView text);
    // The same for a line of a host file (Windows-1252).
    int addCp1252(QByteArrayView line);

    const QString &text(int id) const { return m_texts[std::size_t(id)]; }
    int size() const { return int(m_texts.size()); }
    // Forgets the texts (in a Process pool their storage stays).
    void clear();
    std::size_t memoryBytes() const;

private:
    struct Slot {
        std::uint32_t hash = 0;
        std::int32_t id = -1;
    };
    // The slot holding a text of this hash for which same(id) holds, or the
    // empty slot where it would go.
    template <class Same> std::size_t probe(std::uint32_t hash, Same same) const;
    int insert(std::size_t slot, std::uint32_t hash, QStringView text);
    void grow();

    Lifetime m_lifetime;
    std::vector<QString> m_texts;
    std::vector<Slot> m_slots;
};

// FNV-1a over UTF-16 code units, finished so that the low bits mix well.
inline std::uint32_t textHashStep(std::uint32_t h, char16_t c) { return (h ^ c) * 16777619u; }
inline constexpr std::uint32_t kTextHashBasis = 2166136261u;
inline std::uint32_t textHashFinish(std::uint32_t h)
{
    h ^= h >> 16;
    h *= 0x7feb352du;
    return h ^ (h >> 15);
}

} // namespace tev
