/*
 * Turns the bytes of the update list into an UpdateList. parseUpdateList reads the lines once and
 * sorts each by its prefix into the offered version, the closing text, the per-file checks or the
 * copy slots. It records names it will not accept instead of failing, so the caller decides what a
 * refused name or a dropped copy line means. readCheck splits a sha256 line from the right, which
 * leaves the size field optional. olderThan compares two versions as numbers, and checkOf finds a
 * file's check by its exact name.
 */
#include "freshen/updatelist.h"

#include "common/folders.h"
#include "common/textlines.h"

namespace tev::freshen {

std::optional<FileCheck> UpdateList::checkOf(const QString &name) const
{
    // A linear search: with several sha256 lines for one name, the first one wins, because append
    // keeps list order.
    for (const auto &[n, c] : checks)
        if (n == name)
            return c;
    return std::nullopt;
}

namespace {

// "NAME,HEX" or "NAME,HEX,SIZE", read from the right: a name may hold commas.
std::optional<std::pair<QString, FileCheck>> readCheck(QString rest)
{
    FileCheck check;
    // The last comma splits off either the hash or the size. A 64-character field is taken as the
    // hash, anything else as a size. For "a,b,HEX,10" the size 10 is cut off first, the hash is
    // then the field after the new last comma, and the name is "a,b".
    qsizetype comma = rest.lastIndexOf(u',');
    const QString last = rest.mid(comma + 1).trimmed();
    if (comma > 0 && last.size() != 64) {
        bool ok = false;
        check.size = last.toLongLong(&ok);
        if (!ok || check.size < 0)
            return std::nullopt;
        rest.truncate(comma);
        comma = rest.lastIndexOf(u',');
    }
    // A hash that does not decode to exactly 32 bytes, or one with no name before it (comma at 0
    // or missing), drops the whole line.
    check.sha256 = QByteArray::fromHex(rest.mid(comma + 1).trimmed().toLatin1());
    if (comma <= 0 || check.sha256.size() != 32)
        return std::nullopt;
    return std::pair{rest.left(comma).trimmed(), check};
}

} // namespace

// Empty text passes; otherwise it must be a bare file name without "..", because a version part is
// pasted into the setup's file name.
bool safeNamePart(const QString &text) { return !text.contains(u"..") && (text.isEmpty() || isBareFileName(text)); }

UpdateList parseUpdateList(const QByteArray &bytes)
{
    UpdateList list;
    // Lines without a known prefix are ignored. Prefixes are case-sensitive, and a repeated
    // version key overwrites the earlier value.
    for (const QString &line : textLines(bytes)) {
        if (line.startsWith(u"major=")) {
            list.offered.major = line.mid(6);
        } else if (line.startsWith(u"minor=")) {
            list.offered.minor = line.mid(6);
        } else if (line.startsWith(u"updatenumber=")) {
            list.offered.updateNumber = line.mid(13);
        } else if (line.startsWith(u"Text=")) {
            // Blank Text lines add nothing; the others keep their leading spaces and are ended by
            // CR.
            if (!line.mid(5).trimmed().isEmpty())
                list.closingText += line.mid(5) + u'\r';
        } else if (line.startsWith(u"sha256=")) {
            // A malformed sha256 line is dropped silently, so the file it names has no check, and
            // fetching that file is refused later.
            if (auto check = readCheck(line.mid(7)))
                list.checks.append(*check);
        } else if (line.startsWith(u"copy=")) {
            // Past kCopySlots (50), a copy line is only counted; it gets no slot.
            if (list.slots.size() >= kCopySlots) {
                ++list.droppedCopies;
                continue;
            }
            const QString entry = line.mid(5);
            CopySlot slot;
            // Keywords include their comma, so "MAIN,app.exe" matches "MAIN," and leaves
            // "app.exe". An entry that matches no keyword still takes an empty slot.
            for (const CopyFolder &f : kCopyFolders) {
                const QString keyword = QString::fromUtf16(f.keyword);
                if (!entry.startsWith(keyword))
                    continue;
                const QString name = entry.mid(keyword.size()).trimmed();
                // An unsafe name is recorded, and its slot stays empty without a folder.
                if (!name.isEmpty() && !isBareFileName(name)) {
                    list.refusedNames.append(name);
                } else {
                    slot.name = name;
                    slot.folder = QString::fromUtf16(f.folder);
                }
                break;
            }
            list.slots.append(slot);   // a slot is used even by a line that names no file
        }
    }
    return list;
}

bool olderThan(const Version &a, const Version &b)
{
    // Each part is trimmed and parsed as an integer, and the arrays are compared element by
    // element. So a=(2,10,0) is older than b=(3,0,0) because 2<3, even though "10" sorts after "3"
    // as text.
    std::array<qlonglong, 3> x{}, y{};
    const QString *fa[] = {&a.major, &a.minor, &a.updateNumber}, *fb[] = {&b.major, &b.minor, &b.updateNumber};
    for (std::size_t i = 0; i < 3; ++i) {
        bool okA = false, okB = false;
        x[i] = fa[i]->trimmed().toLongLong(&okA);
        y[i] = fb[i]->trimmed().toLongLong(&okB);
        if (!okA || !okB)
            return false;
    }
    return x < y;
}

} // namespace tev::freshen
