/*
 * Stores the country list as a compact table and builds it either from CountryEntry values or from
 * the eight host files read side by side. All prefixes are joined into one string. Each line
 * points at its slice of that string and at an entity of text-pool ids, and consecutive lines with
 * identical fields share one entity. A trie over the prefix characters, stored as an
 * open-addressing hash of (parent node, character) edges, answers exact and longest-prefix
 * lookups; each node keeps the first line whose prefix ends there. Building goes through Builder:
 * reserve, then addLine once per line in file order, then take.
 */
#include "sidecar/callsign/countrytable.h"

#include "common/cp1252.h"
#include "common/folders.h"

#include <QFile>

#include <array>
#include <atomic>
#include <algorithm>
#include <cstring>

namespace tev {
namespace {

std::uint64_t nextSerial()
{
    // The counter is process-wide and atomic, so tables built on different threads still get
    // distinct serials. It starts at 1, so a serial of 0 never names a table.
    static std::atomic<std::uint64_t> serial{0};
    return ++serial;
}

} // namespace

CountryTable::CountryTable() : m_serial(nextSerial()) {}

CountryTable::CountryTable(const std::vector<CountryEntry> &entries)
{
    // Goes through the Builder, just as the file loader does, so entries built here share entities
    // and get indexed the same way.
    Builder b;
    b.reserve(entries.size());
    for (const CountryEntry &e : entries) {
        // at marks where this entry's prefix starts in the joined prefix string; addLine takes the
        // prefix length from what was appended after it.
        const qsizetype at = b.prefixes().size();
        b.prefixes() += e.prefix;
        TextPool &t = b.texts();
        const int fields[7] = {t.add(e.dxcc),    t.add(e.continent), t.add(e.cqZone), t.add(e.ituZone),
                               t.add(e.nord),    t.add(e.west),      t.add(e.country)};
        b.addLine(at, fields);
    }
    *this = b.take();
}

// Rebuilds an entry from the line's prefix slice and its entity's text ids. The zones come back as
// stored, not in their two-digit form.
CountryEntry CountryTable::entry(int i) const
{
    const Entity &e = entity(entityOf(i));
    return {text(e.dxcc), prefix(i).toString(), text(e.continent), text(e.cqZone), text(e.ituZone),
            text(e.nord), text(e.west),        text(e.country)};
}

std::vector<CountryEntry> CountryTable::entries() const
{
    std::vector<CountryEntry> all;
    all.reserve(m_lines.size());
    for (int i = 0; i < count(); ++i)
        all.push_back(entry(i));
    return all;
}

// Uses linear probing from the key's hashed slot, and an empty slot ends the search. The table
// always has more slots than edges, so the loop always meets either the key or an empty slot.
const CountryTable::Edge *CountryTable::findEdge(std::uint32_t parent, char16_t c) const
{
    if (m_edges.empty())
        return nullptr;
    const std::uint64_t key = edgeKey(parent, c);
    for (std::size_t s = edgeSlot(key);; s = s + 1 == m_edges.size() ? 0 : s + 1) {
        const Edge &e = m_edges[s];
        if (e.key == key)
            return &e;
        if (e.key == kNoEdge)
            return nullptr;
    }
}

CountryTable::Edge &CountryTable::addEdge(std::uint32_t parent, char16_t c)
{
    // Grows when m_nodes plus one, doubled, exceeds the slot count. The first edge creates 1024
    // slots, and after that the table doubles; with 1024 slots, growth happens once m_nodes
    // reaches 512.
    if (m_edges.empty() || (m_nodes + 1) * 2 > m_edges.size())
        resizeEdges(std::max<std::size_t>(1024, m_edges.size() * 2));
    const std::uint64_t key = edgeKey(parent, c);
    std::size_t s = edgeSlot(key);
    while (m_edges[s].key != key && m_edges[s].key != kNoEdge)
        s = s + 1 == m_edges.size() ? 0 : s + 1;
    Edge &e = m_edges[s];
    // A new key gets the next node number. An existing key is returned as it is, so prefixes that
    // start alike share their nodes.
    if (e.key == kNoEdge) {
        e.key = key;
        e.node = std::int32_t(m_nodes++);
    }
    return e;
}

// A slot depends on the table size, so every used edge must be reinserted into the fresh array.
void CountryTable::resizeEdges(std::size_t slots)
{
    std::vector<Edge> old = std::move(m_edges);
    m_edges.assign(slots, Edge{});
    for (const Edge &o : old) {
        if (o.key == kNoEdge)
            continue;
        std::size_t s = edgeSlot(o.key);
        while (m_edges[s].key != kNoEdge)
            s = s + 1 == m_edges.size() ? 0 : s + 1;
        m_edges[s] = o;
    }
}

int CountryTable::findPrefix(QStringView key) const
{
    // The empty key has no path in the trie; it answers the first line whose prefix is empty.
    if (key.isEmpty())
        return m_emptyPrefix;
    std::uint32_t node = 0;
    const Edge *edge = nullptr;
    for (QChar c : key) {
        edge = findEdge(node, c.unicode());
        if (!edge)
            return -1;
        node = std::uint32_t(edge->node);
    }
    // Gives -1 when the key only begins longer prefixes and its own node holds no line.
    return edge->entry;
}

int CountryTable::findLongestPrefix(QStringView text) const
{
    // A longer prefix than a start that begins none cannot match: walk on
    // while the start begins some prefix, keep the last one that is one.
    int match = -1;
    std::uint32_t node = 0;
    for (QChar c : text) {
        const Edge *edge = findEdge(node, c.unicode());
        if (!edge)
            break;
        node = std::uint32_t(edge->node);
        if (edge->entry >= 0)
            match = edge->entry;
    }
    return match;
}

int CountryTable::scanPrefix(QStringView key) const
{
    // Scans every line and returns the first match in file order; findPrefix must give the same
    // answer.
    for (int i = 0; i < count(); ++i)
        if (prefix(i) == key)
            return i;
    return -1;
}

// Any id outside m_firstOfText answers -1, negative ones too, since they turn into a huge size_t.
int CountryTable::findCountry(QStringView dxcc) const { return firstOfCountry(m_texts.find(dxcc)); }

std::size_t CountryTable::memoryBytes() const
{
    // Counts capacities rather than sizes, so the result is the memory held, not the memory in
    // use.
    return m_texts.memoryBytes() + std::size_t(m_prefixes.capacity()) * sizeof(char16_t)
        + m_lines.capacity() * sizeof(Line) + m_entities.capacity() * sizeof(Entity)
        + m_edges.capacity() * sizeof(Edge) + m_firstOfText.capacity() * sizeof(std::int32_t);
}

CountryTable::Builder::Builder() = default;

CountryTable CountryTable::Builder::take()
{
    // Built half empty for speed; kept 70% full, which still finds an edge
    // in a probe or two.
    if (!m_table.m_edges.empty())
        m_table.resizeEdges(std::size_t(m_table.m_nodes) * 10 / 7 + 1);
    m_table.m_prefixes.squeeze();
    m_table.m_lines.shrink_to_fit();
    return std::move(m_table);
}

void CountryTable::Builder::reserve(std::size_t lines)
{
    m_table.m_lines.reserve(lines);
    // Reserves four characters per prefix as a first guess; longer prefixes only cause a
    // reallocation.
    m_table.m_prefixes.reserve(qsizetype(lines) * 4);
}

void CountryTable::Builder::addLine(qsizetype prefixAt, const int (&f)[7])
{
    CountryTable &t = m_table;
    const int line = t.count();
    // Consecutive lines of one country share their fields.
    if (t.m_entities.empty() || std::memcmp(f, m_last, sizeof m_last) != 0) {
        std::memcpy(m_last, f, sizeof m_last);
        auto twoDigits = [&](int zone) {
            const QString &z = t.m_texts.text(zone);
            // A one-character zone gets a leading zero, so "5" becomes a new text "05"; longer
            // zones keep their own id.
            return z.size() == 1 ? t.m_texts.add(QString(u'0' + z)) : zone;
        };
        t.m_entities.push_back({f[0], f[1], f[2], f[3], f[4], f[5], f[6], twoDigits(f[2]), twoDigits(f[3]),
                                t.m_texts.text(f[1]) == u"EU"});
    }
    t.m_lines.push_back({std::uint32_t(prefixAt), std::uint32_t(t.m_prefixes.size() - prefixAt),
                         std::uint32_t(t.m_entities.size() - 1)});

    // Sizing to the pool covers f[0], because f[0] is an id from that pool.
    if (t.m_firstOfText.size() <= std::size_t(f[0]))
        t.m_firstOfText.resize(std::size_t(t.m_texts.size()), -1);
    if (t.m_firstOfText[std::size_t(f[0])] < 0)
        t.m_firstOfText[std::size_t(f[0])] = line;

    const QStringView prefix = t.prefix(line);
    // An empty prefix cannot be a trie path, so it is kept aside for findPrefix; findLongestPrefix
    // never returns it.
    if (prefix.isEmpty()) {
        if (t.m_emptyPrefix < 0)
            t.m_emptyPrefix = line;
        return;
    }
    std::uint32_t node = 0;
    Edge *edge = nullptr;
    for (QChar c : prefix) {
        edge = &t.addEdge(node, c.unicode());
        node = std::uint32_t(edge->node);
    }
    // A later line with the same prefix reaches this same edge and leaves it unchanged, which
    // keeps lookups in step with scanPrefix.
    if (edge->entry < 0)
        edge->entry = line;   // the first line wins
}

namespace {

// The lines of one host file, read one after the other: a last line without
// its end counts, a CR before the LF does not.
class LineReader {
public:
    explicit LineReader(const QByteArray &bytes) : m_at(bytes.constData()), m_end(m_at + bytes.size()) {}
    // For example, "A\r\nB" gives "A" and then "B", while "A\n" gives only "A". Empty bytes give
    // no lines at all.
    bool next(QByteArrayView &line)
    {
        if (m_at >= m_end)
            return false;
        const char *nl = static_cast<const char *>(std::memchr(m_at, '\n', std::size_t(m_end - m_at)));
        const char *stop = nl ? nl : m_end;
        line = QByteArrayView(m_at, stop - m_at);
        if (line.endsWith('\r'))
            line.chop(1);
        // Without an LF, m_at ends one past m_end; the >= test still stops there.
        m_at = stop + 1;
        return true;
    }

private:
    const char *m_at, *m_end;
};

// A column's value: lines in a row mostly repeat the one before.
struct Column {
    QByteArrayView last;
    int lastId = -1;
    int id(TextPool &texts, QByteArrayView line)
    {
        // Only a value that differs from this column's previous line is decoded into the pool.
        // last points into the file bytes, which live for the whole read.
        if (lastId < 0 || line.size() != last.size() || std::memcmp(line.data(), last.data(), std::size_t(line.size())) != 0) {
            last = line;
            lastId = texts.addCp1252(line);
        }
        return lastId;
    }
};

void appendCp1252(QString &to, QByteArrayView line)
{
    const qsizetype at = to.size();
    to.resize(at + line.size());
    char16_t *out = reinterpret_cast<char16_t *>(to.data()) + at;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(line[i]);
        // Truncates the string back to where this line started, then decodes the whole line as
        // CP-1252.
        if (b >= 0x80) {   // rare in a prefix: decode the line properly
            to.resize(at);
            to += cp1252Decode(line);
            return;
        }
        out[i] = b;
    }
}

} // namespace

// If the first file does not open, the other files are not tried, and the load fails with a
// message and a title. Any other file that fails to open stays empty, which makes
// countryFilesFromBytes stop at the first line.
CountryLoad readCountryFiles(const QString &tempPath)
{
    CountryLoad load;
    std::array<QByteArray, 8> bytes;
    std::array<bool, 8> opened{};
    for (std::size_t f = 0; f < bytes.size(); ++f) {
        QFile file(resolvePath(tempPath + QLatin1String(kCountryFiles[f])));
        opened[f] = file.open(QIODevice::ReadOnly);
        if (opened[f])
            bytes[f] = file.readAll();
        else if (f == 0)
            break;
    }
    if (!opened[0]) {
        load.failureTitle = QStringLiteral("Load CTY-Files");
        load.failure = QStringLiteral("Load file %1 failed").arg(QLatin1String(kCountryFiles[0]));
        return load;
    }
    return countryFilesFromBytes(bytes);
}

CountryLoad countryFilesFromBytes(const std::array<QByteArray, 8> &bytes)
{
    CountryLoad load;
    CountryTable::Builder b;
    // Counts one line per LF, plus one for a last line without its end.
    b.reserve(std::size_t(bytes[0].count('\n')) + 1);
    std::array<LineReader, 8> files{LineReader(bytes[0]), LineReader(bytes[1]), LineReader(bytes[2]),
                                    LineReader(bytes[3]), LineReader(bytes[4]), LineReader(bytes[5]),
                                    LineReader(bytes[6]), LineReader(bytes[7])};
    std::array<Column, 8> columns;
    std::array<QByteArrayView, 8> line;
    // File 0 drives the loop, and each of the other seven files must give its own line i as well.
    while (files[0].next(line[0])) {
        bool complete = true;
        for (std::size_t f = 1; f < files.size(); ++f)
            complete = files[f].next(line[f]) && complete;
        // A short file stops the load. The lines read up to that point stay in the table, and the
        // failure text is set without a title.
        if (!complete) {
            load.failure = QStringLiteral("Could not load CTY-Files");
            break;
        }
        const qsizetype at = b.prefixes().size();
        appendCp1252(b.prefixes(), line[1]);
        TextPool &t = b.texts();
        // The prefix file is not pooled. The seven other files are pooled in the field order that
        // addLine expects.
        const int fields[7] = {columns[0].id(t, line[0]), columns[2].id(t, line[2]), columns[3].id(t, line[3]),
                               columns[4].id(t, line[4]), columns[5].id(t, line[5]), columns[6].id(t, line[6]),
                               columns[7].id(t, line[7])};
        b.addLine(at, fields);
    }
    load.table = b.take();
    return load;
}

} // namespace tev
