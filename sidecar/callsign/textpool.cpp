/*
 * Interns texts in an open-addressed hash table with linear probing: m_slots holds hash and id
 * pairs, m_texts holds the strings by id, and ids count up from 0 in the order texts are first
 * added. find and add hash the text, then probe from hash & mask until they reach an empty slot or
 * a slot whose hash and text both match; add fills that empty slot through insert. addCp1252 skips
 * decoding for pure-ASCII lines by hashing and comparing the bytes directly. Because the table
 * doubles whenever the texts exceed half the slots, a probe always meets an empty slot.
 */
#include "sidecar/callsign/textpool.h"

#include "common/cp1252.h"

#include <algorithm>
#include <memory>
#include <mutex>

namespace tev {
namespace {

// The same hash addCp1252 computes byte by byte, so an ASCII line and its decoded QString land on
// the same slot.
std::uint32_t hashOf(QStringView text)
{
    std::uint32_t h = kTextHashBasis;
    for (QChar c : text)
        h = textHashStep(h, c.unicode());
    return textHashFinish(h);
}

// Bytes below 0x80 decode alike under Windows-1252 and Latin-1, which is why such lines can skip
// cp1252Decode and be stored with fromLatin1.
bool isAscii(QByteArrayView line)
{
    for (char c : line)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// Compares code unit against byte without building a QString; the length check first keeps the
// loop inside text.
bool sameAscii(const QString &text, QByteArrayView line)
{
    if (text.size() != line.size())
        return false;
    const char16_t *t = reinterpret_cast<const char16_t *>(text.constData());
    for (qsizetype i = 0; i < line.size(); ++i)
        if (t[i] != char16_t(static_cast<unsigned char>(line[i])))
            return false;
    return true;
}

// A copy of text in storage that is never given back, ended by a zero.
QString keptForever(QStringView text)
{
    constexpr std::size_t kChunk = 16384;
    static std::mutex lock;
    static std::vector<std::unique_ptr<char16_t[]>> blocks;   // reachable to the end
    static char16_t *chunk = nullptr;                           // the one being filled
    // Starting at kChunk makes the first short text allocate a chunk; the unused tail of a chunk
    // that cannot fit the next text is left empty.
    static std::size_t used = kChunk;
    // The terminating zero is counted, so a 5-unit text takes 6 units of the chunk.
    const std::size_t need = std::size_t(text.size()) + 1;
    std::lock_guard guard(lock);
    char16_t *at;
    // A text needing more than 1024 units (kChunk / 16) gets a block sized exactly to it and
    // leaves the current chunk as it is.
    if (need > kChunk / 16) {   // a long text gets a block of its own
        blocks.push_back(std::make_unique<char16_t[]>(need));
        at = blocks.back().get();
    } else {
        if (used + need > kChunk) {
            blocks.push_back(std::make_unique<char16_t[]>(kChunk));
            chunk = blocks.back().get();
            used = 0;
        }
        at = chunk + used;
        used += need;
    }
    std::copy_n(text.utf16(), text.size(), at);
    at[text.size()] = 0;
    // fromRawData wraps the storage without copying or owning it, so every copy of the result
    // points into a block that the static vector keeps allocated.
    return QString::fromRawData(reinterpret_cast<const QChar *>(at), text.size());
}

} // namespace

template <class Same> std::size_t TextPool::probe(std::uint32_t hash, Same same) const
{
    const std::size_t mask = m_slots.size() - 1;
    // The slot count is a power of two (64, then doubling), so & mask wraps the probe around the
    // end.
    for (std::size_t s = hash & mask;; s = (s + 1) & mask) {
        const Slot &slot = m_slots[s];
        if (slot.id < 0 || (slot.hash == hash && same(slot.id)))
            return s;
    }
}

int TextPool::find(QStringView text) const
{
    // A pool that has never been added to has no slots, so it answers -1 without probing.
    if (m_slots.empty())
        return -1;
    const std::uint32_t hash = hashOf(text);
    return m_slots[probe(hash, [&](int id) { return m_texts[std::size_t(id)] == text; })].id;
}

int TextPool::add(QStringView text)
{
    if (m_slots.empty())
        grow();
    const std::uint32_t hash = hashOf(text);
    const std::size_t s = probe(hash, [&](int id) { return m_texts[std::size_t(id)] == text; });
    return m_slots[s].id >= 0 ? m_slots[s].id : insert(s, hash, text);
}

int TextPool::addCp1252(QByteArrayView line)
{
    if (!isAscii(line))
        return add(cp1252Decode(line));
    if (m_slots.empty())
        grow();
    std::uint32_t h = kTextHashBasis;
    for (char c : line)
        h = textHashStep(h, char16_t(static_cast<unsigned char>(c)));
    const std::uint32_t hash = textHashFinish(h);
    const std::size_t s = probe(hash, [&](int id) { return sameAscii(m_texts[std::size_t(id)], line); });
    return m_slots[s].id >= 0 ? m_slots[s].id : insert(s, hash, QString::fromLatin1(line));
}

int TextPool::insert(std::size_t slot, std::uint32_t hash, QStringView text)
{
    const int id = int(m_texts.size());
    // A Process pool stores a view onto permanent storage; a Pool pool owns an ordinary copy.
    m_texts.push_back(m_lifetime == Lifetime::Process ? keptForever(text) : text.toString());
    m_slots[slot] = {hash, id};
    // Grows after storing: the 33rd text in 64 slots gives 66 > 64, so the table doubles to 128.
    // The slot index s is not used after this.
    if (m_texts.size() * 2 > m_slots.size())
        grow();
    return id;
}

void TextPool::grow()
{
    // Each filled old slot is placed again from its stored hash alone; no texts are compared,
    // since entries are already distinct.
    std::vector<Slot> old = std::move(m_slots);
    m_slots.assign(old.empty() ? 64 : old.size() * 2, Slot{});
    const std::size_t mask = m_slots.size() - 1;
    for (const Slot &o : old) {
        if (o.id < 0)
            continue;
        std::size_t s = o.hash & mask;
        while (m_slots[s].id >= 0)
            s = (s + 1) & mask;
        m_slots[s] = o;
    }
}

void TextPool::clear()
{
    // The lifetime is kept; in a Process pool the storage already handed out stays allocated, and
    // the next add starts again with 64 slots.
    m_texts.clear();
    m_slots.clear();
}

std::size_t TextPool::memoryBytes() const
{
    // Process strings count their units plus the zero; pool-owned strings count their capacity
    // plus two pointers each.
    std::size_t bytes = m_texts.capacity() * sizeof(QString) + m_slots.capacity() * sizeof(Slot);
    for (const QString &t : m_texts)
        bytes += m_lifetime == Lifetime::Process ? std::size_t(t.size() + 1) * sizeof(char16_t)
                                                 : std::size_t(t.capacity()) * sizeof(char16_t) + 2 * sizeof(void *);
    return bytes;
}

} // namespace tev
