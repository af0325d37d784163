#include "inidocument.h"

#include "cp1252.h"
#include "textlines.h"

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

bool sameName(QByteArrayView fileName, QStringView name)
{
    return CaseInsensitiveEqual{}(cp1252Decode(fileName), name);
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
            m_values.try_emplace(Name{section, cp1252Decode(line.name)}, cp1252Decode(value));
        }
    }
}

const QString *IniDocument::find(QStringView section, QStringView key) const
{
    const auto it = m_values.find(NameView{section, key});
    return it == m_values.end() ? nullptr : &it->second;
}

QByteArray IniDocument::withValue(const QByteArray &bytes, QStringView section, QStringView key,
                                  QStringView value)
{
    const QByteArray entry = cp1252Encode(profileSafe(key)) + '=' + cp1252Encode(profileSafe(value));
    QList<QByteArrayView> lines = splitLines(bytes);
    QList<QByteArray> out;
    out.reserve(lines.size() + 2);
    for (QByteArrayView l : lines)
        out.append(l.toByteArray());

    qsizetype sectionLine = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const Line l = classify(lines[i]);
        if (l.kind == Line::Section && sameName(l.name, section)) {
            sectionLine = i;
            break;
        }
    }
    if (sectionLine < 0) {
        out.append('[' + cp1252Encode(profileSafe(section)) + ']');
        out.append(entry);
    } else {
        qsizetype lastContent = sectionLine;
        qsizetype replaced = -1;
        for (qsizetype i = sectionLine + 1; i < lines.size(); ++i) {
            const Line l = classify(lines[i]);
            if (l.kind == Line::Section)
                break;
            if (l.kind == Line::Entry && sameName(l.name, key)) {
                replaced = i;
                break;
            }
            if (!trimmed(lines[i]).isEmpty())
                lastContent = i;
        }
        if (replaced >= 0)   // the line keeps its key as the file spells it
            out[replaced] = classify(lines[replaced]).name.toByteArray() + entry.mid(entry.indexOf('='));
        else
            out.insert(lastContent + 1, entry);
    }
    QByteArray result;
    result.reserve(bytes.size() + entry.size() + 32);
    for (const QByteArray &l : out) {
        result += l;
        result += "\r\n";
    }
    return result;
}

} // namespace tev
