#pragma once
// The update list ("update.txt"), without sockets: the offered version, the
// copy entries (50 slots, a keyword choosing the destination folder), the
// closing text, and the SHA-256 and size of every file ("sha256=NAME,HEX,SIZE"
// lines, which older readers pass over; lists from before the size was added
// end at the hash). Names from the list are bare file names.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace tev::freshen {

inline constexpr int kCopySlots = 50;

struct Version {
    QString major, minor, updateNumber;
    bool operator==(const Version &) const = default;
};
// Whether a is older than b: major, minor and update number compared as
// numbers, in that order; false when any of them is not a number (then
// only "the same or not" is known).
bool olderThan(const Version &a, const Version &b);

// The keyword of a copy entry and its folder below the program folder ("" for the folder itself).
struct CopyFolder {
    const char16_t *keyword;
    const char16_t *folder;
};
inline constexpr std::array<CopyFolder, 10> kCopyFolders{{
    {u"MAIN,", u""},
    {u"Language,", u"Language/"},
    {u"Wav,", u"Wav/"},
    {u"Temp,", u"Temp/"},
    {u"Network,", u"Network/"},
    {u"Backup,", u"Backup/"},
    {u"Contest,", u"Contest/"},
    {u"Log,", u"Log/"},
    {u"Makro,", u"Makro/"},
    {u"Update,", u"Update/"},
}};

struct CopySlot {
    QString name;     // the bare file name; empty: a used slot without a file
    QString folder;   // destination folder below the program folder
};

// What the list says a file is.
struct FileCheck {
    QByteArray sha256;   // 32 bytes
    qint64 size = -1;    // -1: the list does not say
};

struct UpdateList {
    Version offered;
    QList<CopySlot> slots;         // at most kCopySlots, in list order
    int droppedCopies = 0;         // copy lines beyond the 50 slots
    QStringList refusedNames;      // names that are no bare file names
    QString closingText;           // the "Text=" lines, each ended by CR
    QList<std::pair<QString, FileCheck>> checks;

    std::optional<FileCheck> checkOf(const QString &name) const;
};

// The list's lines (CR LF or LF ended).
UpdateList parseUpdateList(const QByteArray &bytes);

// A value from the list that becomes part of a file name (the setup's
// version) may hold no separator and no "..".
bool safeNamePart(const QString &text);

} // namespace tev::freshen
