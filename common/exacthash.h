#pragma once
// Hash and equality of texts as they stand, usable with QStringView for
// look-ups without a copy (heterogeneous unordered containers).
#include <QHashFunctions>
#include <QStringView>

namespace tev {

struct ExactHash {
    using is_transparent = void;
    std::size_t operator()(QStringView s) const noexcept { return qHash(s); }
};
struct ExactEqual {
    using is_transparent = void;
    bool operator()(QStringView a, QStringView b) const noexcept { return a == b; }
};

} // namespace tev
