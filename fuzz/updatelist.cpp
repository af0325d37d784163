// The update list from the update server, on any bytes: at most 50 copy
// slots, each a bare file name (no folder, no "..") going to one of the
// known folders; every file check a 32-byte SHA-256 and a size that is a
// size; and the version order never says both "older" and "newer".
#include "freshen/updatelist.h"
#include "fuzz/check.h"

#include <QByteArray>

#include <cstdint>

namespace f = tev::freshen;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const f::UpdateList list = f::parseUpdateList(bytes);
    FUZZ_CHECK(list.slots.size() <= f::kCopySlots, "%lld copy slots", static_cast<long long>(list.slots.size()));
    for (const f::CopySlot &slot : list.slots) {
        FUZZ_CHECK(!slot.name.contains(u'/') && !slot.name.contains(u'\\') && slot.name != u".." && slot.name != u"."
                       && !slot.name.contains(QChar(0)),
                   "copy slot name \"%s\"", qPrintable(slot.name));
        bool known = false;
        for (const f::CopyFolder &folder : f::kCopyFolders)
            known = known || slot.folder == QStringView(folder.folder);
        FUZZ_CHECK(known, "copy slot folder \"%s\"", qPrintable(slot.folder));
    }
    for (const auto &[name, check] : list.checks) {
        FUZZ_CHECK(check.sha256.size() == 32, "a SHA-256 of %lld bytes for %s", static_cast<long long>(check.sha256.size()),
                   qPrintable(name));
        FUZZ_CHECK(check.size >= -1, "size %lld for %s", static_cast<long long>(check.size), qPrintable(name));
    }
    const f::Version other{QStringLiteral("3"), QStringLiteral("10"), QStringLiteral("7")};
    FUZZ_CHECK(!(f::olderThan(list.offered, other) && f::olderThan(other, list.offered)), "older and newer at once");
    FUZZ_CHECK(!f::olderThan(list.offered, list.offered), "older than itself");
    return 0;
}
