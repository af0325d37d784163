#pragma once
// The typed keys of the contract with the host: every key the programs share
// is declared once, in the header of its section (common/keys/<section>.h),
// with its fallback and, outside TEVLOG.INI, its file. Read them at the
// moment of use (Profile::read), since the host may have changed them.
#include <QString>

namespace tev {

// A key of a fixed section.
template <typename T> struct Key {
    const char16_t *section;
    const char16_t *name;
    T fallback;
    const char16_t *file = nullptr;   // none: TEVLOG.INI; else relative to the program folder

    // The same key where a reader wants another fallback (a display's "-").
    constexpr Key orElse(T other) const { return {section, name, other, file}; }
};

// A key whose section is chosen at the moment of use: a port's settings in
// TRX, SAMS or PR-TNC, a band map's SETUP<n>, the current contest's section.
template <typename T> struct Field {
    const char16_t *name;
    T fallback;
    const char16_t *file = nullptr;
};

// Numbered keys of one section: the name holds "%1" ("BUTTON-%1-TEXT").
// A key's name, default and file, for a section chosen at use (a setup form's).
template <typename T> constexpr Field<T> fieldOf(const Key<T> &k) { return {k.name, k.fallback, k.file}; }

template <typename T> struct Series {
    const char16_t *section;
    const char16_t *pattern;
    T fallback;
    const char16_t *file = nullptr;

    QString name(int n) const { return QString::fromUtf16(pattern).arg(n); }
};

// A window's place: the keys <name>.TOP, .LEFT, .HEIGHT and .WIDTH in twips.
struct PlaceKey {
    const char16_t *section;   // none: chosen at use (a band map's SETUP<n>)
    const char16_t *name;
    const char16_t *file = nullptr;
};

using TextKey = Key<const char16_t *>;
using NumberKey = Key<int>;
using TextField = Field<const char16_t *>;
using NumberField = Field<int>;
using TextSeries = Series<const char16_t *>;
using NumberSeries = Series<int>;

} // namespace tev
