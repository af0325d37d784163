#pragma once
// IniDocument — the parsed form of one profile file: its bytes as read (for
// edits) and an index of the values a read may return. Pure: no file access.
#include "common/profile.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tev {

class IniDocument {
public:
    IniDocument() = default;
    explicit IniDocument(QByteArray bytes);

    // The value as a read returns it (already cut to 254 characters), or null.
    const QString *find(QStringView section, QStringView key) const;

    const QByteArray &bytes() const { return m_bytes; }

    // What a read returns after key=value was written into section, without
    // touching the bytes (a write that is still to be made).
    void setValue(QStringView section, QStringView key, QStringView value);
    std::size_t keyCount() const { return m_values.size(); }

    // The file's bytes after writing key=value into section (CR LF lines).
    static QByteArray withValue(const QByteArray &bytes, QStringView section, QStringView key,
                                QStringView value);
    // The same for several keys of one section, in one pass over the file.
    static QByteArray withValues(const QByteArray &bytes, QStringView section,
                                 const std::vector<std::pair<QString, QString>> &keys);

private:
    struct Name {
        QString section, key;
    };
    struct NameView {
        QStringView section, key;
    };
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(const Name &n) const noexcept { return (*this)(NameView{n.section, n.key}); }
        std::size_t operator()(NameView n) const noexcept
        {
            CaseInsensitiveHash h;
            return h(n.section) * 31u ^ h(n.key);
        }
    };
    struct NameEqual {
        using is_transparent = void;
        static NameView view(const Name &n) { return {n.section, n.key}; }
        static NameView view(NameView n) { return n; }
        template <typename A, typename B> bool operator()(const A &a, const B &b) const noexcept
        {
            CaseInsensitiveEqual eq;
            const NameView x = view(a), y = view(b);
            return eq(x.key, y.key) && eq(x.section, y.section);
        }
    };

    QByteArray m_bytes;
    std::unordered_map<Name, QString, NameHash, NameEqual> m_values;
};

// Blanks in place of CR, LF and NUL: outside text never adds a line.
QString profileSafe(QStringView text);

} // namespace tev
