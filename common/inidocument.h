#pragma once
// IniDocument — the parsed form of one profile file: its bytes as read (for
// edits) and an index of the values a read may return. Pure: no file access.
#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tev {

// Hash and equality of names without regard to case, usable with QStringView.
struct CaseInsensitiveHash {
    using is_transparent = void;
    std::size_t operator()(QStringView s) const noexcept;
};
struct CaseInsensitiveEqual {
    using is_transparent = void;
    bool operator()(QStringView a, QStringView b) const noexcept
    {
        // Names nearly always come in the file's own case: compare exactly first.
        return a.size() == b.size() && (a == b || a.compare(b, Qt::CaseInsensitive) == 0);
    }
};

inline constexpr qsizetype kProfileReadLimit = 254;   // a 255-character buffer with its terminator

// A section and key name, compared without regard to case; found by views.
struct IniName {
    QString section, key;
};
struct IniNameView {
    QStringView section, key;
};
struct IniNameHash {
    using is_transparent = void;
    std::size_t operator()(const IniName &n) const noexcept { return (*this)(IniNameView{n.section, n.key}); }
    std::size_t operator()(IniNameView n) const noexcept
    {
        CaseInsensitiveHash h;
        return h(n.section) * 31u ^ h(n.key);
    }
};
struct IniNameEqual {
    using is_transparent = void;
    static IniNameView view(const IniName &n) { return {n.section, n.key}; }
    static IniNameView view(IniNameView n) { return n; }
    template <typename A, typename B> bool operator()(const A &a, const B &b) const noexcept
    {
        CaseInsensitiveEqual eq;
        const IniNameView x = view(a), y = view(b);
        return eq(x.key, y.key) && eq(x.section, y.section);
    }
};

class IniDocument {
public:
    IniDocument() = default;
    explicit IniDocument(QByteArray bytes);

    // The value as a read returns it (already cut to 254 characters), or null.
    const QString *find(QStringView section, QStringView key) const;

    const QByteArray &bytes() const { return m_bytes; }
    // The value as the file's bytes hold it, blanks at both ends kept (a
    // fixed-column text the host wrote), cut to 254 characters; null when
    // the bytes have no such key.
    std::optional<QString> untrimmedValue(QStringView section, QStringView key) const;

    // What a read returns after key=value was written into section, without
    // touching the bytes (a write that is still to be made).
    void setValue(QStringView section, QStringView key, const QString &value);
    // The bytes of a write whose values this document already holds.
    void replaceBytes(QByteArray bytes) { m_bytes = std::move(bytes); }
    std::size_t keyCount() const { return m_values.size(); }
    // Every key with the value a read returns.
    const std::unordered_map<IniName, QString, IniNameHash, IniNameEqual> &values() const { return m_values; }

    // The file's bytes after writing key=value into section (CR LF lines).
    static QByteArray withValue(const QByteArray &bytes, QStringView section, QStringView key,
                                QStringView value);
    // The same for several keys of one section, in one pass over the file.
    static QByteArray withValues(const QByteArray &bytes, QStringView section,
                                 const std::vector<std::pair<QString, QString>> &keys);

private:
    QByteArray m_bytes;
    std::unordered_map<IniName, QString, IniNameHash, IniNameEqual> m_values;
};

// Blanks in place of CR, LF and NUL: outside text never adds a line.
QString profileSafe(QStringView text);

} // namespace tev
