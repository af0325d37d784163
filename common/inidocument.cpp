#include "common/inidocument.h"

#include "common/cp1252.h"
#include "common/textlines.h"

#include <QList>

#include <unordered_set>

namespace tev {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

QByteArrayView trimmed(QByteArrayView v)
{
    while (!v.isEmpty() && (isBlank(v.front()) || v.front() == '\r'))
        v = v.sliced(1);
    while (!v.isEmpty() && (isBlank(v.back()) || v.back() == '\r'))
        v.chop(1);
    return v;
}

QByteArrayView unquoted(QByteArrayView v)
{
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.sliced(1, v.size() - 2);
    return v;
}

// One line of a profile file, classified.
struct Line {
    enum Kind { Other, Section, Entry } kind = Other;
    QByteArrayView name;    // section name or key
    QByteArrayView value;   // entry value, trimmed
};

Line classify(QByteArrayView raw)
{
    const QByteArrayView t = trimmed(raw);
    if (t.isEmpty() || t.front() == ';')
        return {};
    if (t.front() == '[') {
        qsizetype end = t.indexOf(']');
        if (end < 0)
            end = t.size();
        return {Line::Section, trimmed(t.sliced(1, end - 1)), {}};
    }
    const qsizetype eq = t.indexOf('=');
    if (eq < 0)
        return {};
    return {Line::Entry, trimmed(t.first(eq)), trimmed(t.sliced(eq + 1))};
}

} // namespace

std::size_t CaseInsensitiveHash::operator()(QStringView s) const noexcept
{
    std::size_t h = 1469598103934665603ull;
    for (QChar ch : s) {
        char16_t c = ch.unicode();
        if (c < 0x80) {
            if (c >= 'A' && c <= 'Z')
                c = char16_t(c + 32);
        } else {
            c = ch.toCaseFolded().unicode();
        }
        h = (h ^ c) * 1099511628211ull;
    }
    return h;
}

QString profileSafe(QStringView text)
{
    QString out = text.toString();
    for (QChar &c : out)
        if (c == u'\r' || c == u'\n' || c == u'\0')
            c = u' ';
    return out;
}

IniDocument::IniDocument(QByteArray bytes) : m_bytes(std::move(bytes))
{
    QString section;
    bool sectionIsFirst = false;
    std::unordered_set<QString, CaseInsensitiveHash, CaseInsensitiveEqual> seenSections;
    for (QByteArrayView raw : splitLines(m_bytes)) {
        const Line line = classify(raw);
        if (line.kind == Line::Section) {
            section = cp1252Decode(line.name);
            // Only the first section of a name is ever read or written.
            sectionIsFirst = seenSections.insert(section).second;
        } else if (line.kind == Line::Entry && sectionIsFirst) {
            QByteArrayView value = unquoted(line.value);
            if (value.size() > kProfileReadLimit)
                value = value.first(kProfileReadLimit);
            m_values.try_emplace(IniName{section, cp1252Decode(line.name)}, cp1252Decode(value));
        }
    }
}

std::optional<QString> IniDocument::untrimmedValue(QStringView section, QStringView key) const
{
    bool inSection = false, sectionSeen = false;
    CaseInsensitiveEqual same;
    for (QByteArrayView raw : splitLines(m_bytes)) {
        const Line line = classify(raw);
        if (line.kind == Line::Section) {
            if (inSection)
                return std::nullopt;   // only the first section of a name is read
            inSection = !sectionSeen && same(cp1252Decode(line.name), section);
            sectionSeen = sectionSeen || inSection;
        } else if (line.kind == Line::Entry && inSection && same(cp1252Decode(line.name), key)) {
            QByteArrayView value = raw.sliced(raw.indexOf('=') + 1);
            while (!value.isEmpty() && (value.back() == '\r' || value.back() == '\n'))
                value.chop(1);
            if (value.size() > kProfileReadLimit)
                value = value.first(kProfileReadLimit);
            return cp1252Decode(value);
        }
    }
    return std::nullopt;
}

namespace {

// A value that reads back as it is: printable ASCII, not too long, no blank
// at either end, not in quotes (most values: numbers, calls, spot lines).
bool readsBackAsItIs(QStringView value)
{
    if (value.size() > kProfileReadLimit)
        return false;
    for (QChar c : value)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    if (value.isEmpty())
        return true;
    const QChar first = value.front(), last = value.back();
    return first != u' ' && last != u' ' && !(value.size() >= 2 && (first == u'"' || first == u'\'') && last == first);
}

} // namespace

void IniDocument::setValue(QStringView section, QStringView key, const QString &value)
{
    // Read back exactly as the written line would be read.
    QString readBack;
    if (readsBackAsItIs(value)) {
        readBack = value;
    } else {
        const QByteArray line = "k=" + cp1252Encode(profileSafe(value));
        QByteArrayView v = unquoted(classify(line).value);
        if (v.size() > kProfileReadLimit)
            v = v.first(kProfileReadLimit);
        readBack = cp1252Decode(v);
    }
    if (const auto it = m_values.find(IniNameView{section, key}); it != m_values.end())
        it->second = std::move(readBack);
    else
        m_values.try_emplace(IniName{profileSafe(section), profileSafe(key)}, std::move(readBack));
}

const QString *IniDocument::find(QStringView section, QStringView key) const
{
    const auto it = m_values.find(IniNameView{section, key});
    return it == m_values.end() ? nullptr : &it->second;
}

QByteArray IniDocument::withValue(const QByteArray &bytes, QStringView section, QStringView key,
                                  QStringView value)
{
    return withValues(bytes, section, {{key.toString(), value.toString()}});
}

namespace {

// Names compare without regard to case, as a read compares them: ASCII
// letters folded here, and a name with other letters (Windows-1252) as text.
bool sameNameBytes(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if ((x & 0x80) || (y & 0x80))
            return CaseInsensitiveEqual{}(cp1252Decode(a), cp1252Decode(b));
        if (x >= 'a' && x <= 'z')
            x = char(x - 32);
        if (y >= 'a' && y <= 'z')
            y = char(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

QByteArray IniDocument::withValues(const QByteArray &bytes, QStringView section,
                                   const std::vector<std::pair<QString, QString>> &keys)
{
    const QList<QByteArrayView> lines = splitLines(bytes);
    const QByteArray sectionName = cp1252Encode(profileSafe(section));
    struct Edit {
        QByteArray key, value;
        qsizetype line = -1;   // the line it replaces, or -1: a new line
    };
    std::vector<Edit> edits;
    edits.reserve(keys.size());
    for (const auto &[key, value] : keys)
        edits.push_back({cp1252Encode(profileSafe(key)), cp1252Encode(profileSafe(value))});

    qsizetype sectionLine = -1;
    for (qsizetype i = 0; i < lines.size() && sectionLine < 0; ++i) {
        const Line l = classify(lines[i]);
        if (l.kind == Line::Section && sameNameBytes(l.name, sectionName))
            sectionLine = i;
    }
    qsizetype lastContent = sectionLine;
    std::vector<qsizetype> replacedBy(std::size_t(lines.size()), -1);
    if (sectionLine >= 0) {
        for (qsizetype i = sectionLine + 1; i < lines.size(); ++i) {
            const Line l = classify(lines[i]);
            if (l.kind == Line::Section)
                break;
            if (l.kind == Line::Entry) {
                for (std::size_t e = 0; e < edits.size(); ++e) {
                    if (edits[e].line < 0 && replacedBy[std::size_t(i)] < 0 && sameNameBytes(l.name, edits[e].key)) {
                        edits[e].line = i;
                        edits[e].key = l.name.toByteArray();   // the line keeps its key as the file spells it
                        replacedBy[std::size_t(i)] = qsizetype(e);
                    }
                }
            }
            if (!trimmed(lines[i]).isEmpty())
                lastContent = i;
        }
    }

    QByteArray out;
    out.reserve(bytes.size() + qsizetype(keys.size()) * 80 + 64);
    auto appendEntry = [&out](const Edit &e) { out.append(e.key).append('=').append(e.value).append("\r\n"); };
    auto appendNew = [&] {
        for (const Edit &e : edits)
            if (e.line < 0)
                appendEntry(e);
    };
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const qsizetype e = replacedBy[std::size_t(i)];
        if (e >= 0)
            appendEntry(edits[std::size_t(e)]);
        else
            out.append(lines[i]).append("\r\n");
        if (i == lastContent)
            appendNew();
    }
    if (sectionLine < 0) {
        out.append('[').append(sectionName).append("]\r\n");
        appendNew();
    }
    return out;
}

} // namespace tev
