#pragma once
// ProfileFile — one profile file as this process's cache knows it: its
// parsed copy, checked against the disk once a pass; writes deferred to the
// end of the pass (or batched), made under the folder's lock by a replace;
// what a writer in place wrote into a file we replaced, taken over.
// ProfileFiles — what this process's profile files share: every file by the
// names it was asked for, the pass, the files due to be written, the folders
// as last looked at. Profile (profile.h) is the face the program uses.
#include "common/exacthash.h"
#include "common/inidocument.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace tev {

class ProfileFiles;

// What tells one version of a file from another.
struct Identity {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = -1;
    timespec mtime{}, ctime{};
    bool operator==(const Identity &o) const
    {
        return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec
            && mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec
            && ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

// A descriptor closed when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

// What this process knows of a folder: its state when last looked at, and
// an epoch that changes whenever the folder changed other than by our own
// replaces (a replace adds no name but its file's own). A file missing from
// the folder can only have appeared in a new epoch.
struct FolderState {
    std::uint64_t lookedPass = 0;
    bool there = false;
    Identity identity;
    std::uint64_t epoch = 0;
};

// One profile file as the cache knows it.
class ProfileFile {
public:
    ProfileFile(ProfileFiles &files, QString givenPath) : m_files(files), m_given(std::move(givenPath)) {}

    // The parsed copy, checked against the disk once a pass.
    const IniDocument &document();

    // late: this write may wait like a batched file's (a key written for
    // every spot); any other write makes the file due at the end of the pass.
    void write(QStringView section, QStringView key, QStringView value, bool late = false);
    void write(QStringView section, const std::vector<std::pair<QString, QString>> &keys, bool late = false);
    // Empties the keys that still hold the values seen: our own later writes
    // reach the file first, and the file is compared as it is under the lock.
    void clearUnchanged(QStringView section, const std::vector<std::pair<QString, QString>> &seen);
    // Writes what was deferred. retry: a write that cannot be made now (the
    // file held open by a writer in the middle, a full disk) waits for a
    // later pass instead (never at quit).
    void flush(bool retry = false);
    // When the deferred writes are due: at the end of their pass, or, for a
    // batched file, kBatchDelayMs after the first of them.
    qint64 dueMs() const { return m_dueMs; }
    // Changes whenever the parsed document does (our writes, another
    // writer's file read again); never the same for two files.
    std::uint64_t revision() const { return m_revision; }
    void setBatched(bool on) { m_batched = on; }
    // A file the host rewrites in place (TEVLOG.INI).
    void expectInPlaceWriter() { m_inPlaceWriter = true; }

private:
    struct Edit {
        QString section;
        std::vector<std::pair<QString, QString>> keys;
    };
    // inMemory: the edits are already in our parsed copy (deferred writes).
    // onlyUnchanged: the edits hold the values seen; keys that still hold them are emptied.
    // retry: see flush(). Returns 0, or after how many milliseconds to try again.
    int writeNow(const std::vector<Edit> &edits, bool inMemory = false, bool onlyUnchanged = false,
                 bool retry = false);
    // The document's bytes after the edits.
    QByteArray edited(const std::vector<Edit> &edits, bool onlyUnchanged) const;
    // The new text written to a temporary file of the folder and put in the
    // file's place. replaced keeps the file it replaced open, for a writer
    // that opened it before the rename.
    // Stale: a writer that rewrites the file in place changed it while our
    // text was being written; nothing was replaced (checked unless lastTry).
    enum class Placed { Done, Taken, Failed, Stale };
    Placed placeNewText(const QByteArray &bytes, Descriptor &replaced, bool lastTry);
    // After a write of ours left bytes with identity st.
    void wrote(const QByteArray &bytes, const struct stat &st, bool changed);
    // Edits that could not be written now wait for a pass retryMs from now.
    void requeue(std::vector<Edit> edits, int retryMs);
    void applyPending();
    void refresh();
    void resolve();
    void load();
    // Whether our copy is the file as it is on disk now (its bytes, not only
    // its identity: the file clock moves in ticks).
    bool copyIsCurrent();
    // How long a read that looks torn is taken again, and how often; how long
    // a version with fewer keys counts as unfinished (its writer may be
    // stalled between truncating the file and writing it).
    static constexpr int kTornWaitMs = 100, kTornRetryMs = 2, kSettleMs = 1000;
    // How long a deferred write waits for a writer in the middle before it
    // tries again at a later pass, and how soon; a full disk, how soon.
    static constexpr int kWriteWaitMs = 20, kBusyRetryMs = 10, kNoSpaceRetryMs = 1000;

public:
    // A file we replaced, kept open for a while: a writer that opened it
    // before our rename (the host's profile functions truncate and write in
    // place) writes into it, not into the file that has the name now. What
    // it wrote there is taken over into the file (see adoptLateWrites).
    struct Replaced {
        int fd;
        QByteArray base;        // its text when we read it for our write
        Identity identity;      // as we last looked
        qint64 untilMs;         // looked at until then, longer when it changes
    };
    // Takes over what writers wrote into files we replaced: each key whose
    // value there differs from the text we replaced is written into the
    // file. True while some replaced file is still looked at.
    bool adoptLateWrites();
    // How long a replaced file is looked at after our rename or its last
    // change, and how often while nothing else wakes the event loop.
    static constexpr int kAdoptMs = 3000, kAdoptCheckMs = 100;

private:
    // File times come from a clock that moves in ticks: two versions of the
    // same size written in one tick look alike. A version seen at least this
    // long after its time cannot be mistaken for a later one.
    static constexpr int kTimeGrainMs = 20;

    ProfileFiles &m_files;
    QString m_given;
    QByteArray m_resolved;       // native path of the file
    QByteArray m_folder;         // native path of its folder
    Identity m_identity;         // of the file when it was parsed
    std::uint64_t m_folderEpoch = 0;   // of the folder when the file was found missing
    mode_t m_mode = 0644;
    bool m_resolvedOnce = false;
    bool m_exists = false;
    std::uint64_t m_checkedPass = 0;
    IniDocument m_document;
    std::size_t m_diskKeys = 0;   // keys of the file as we last read or wrote it
    bool m_heldBack = false;      // the last load kept our copy: another writer is in the middle
    bool m_settled = true;        // a later version cannot share m_identity (see kTimeGrainMs)
    qint64 m_busySinceMs = 0;     // writes waiting for a writer that keeps the file open, since
    bool m_noSpaceSaid = false;   // a full disk was reported (once)
    bool m_batched = false;
    std::uint64_t m_revision = 0;
    qint64 m_dueMs = 0;
    std::vector<Edit> m_pending;   // written, not yet on disk
    // Where a key of m_pending stands, so a key written again in the same
    // pass is written once (the link publishes a frequency on every poll).
    std::unordered_map<IniName, std::pair<std::size_t, std::size_t>, IniNameHash, IniNameEqual> m_pendingIndex;
    std::vector<Replaced> m_replaced;
    bool m_adopting = false;
    // Someone rewrites this file in place (seen so, or TEVLOG.INI, which the
    // host writes): only then are the files we replace looked at afterwards.
    bool m_inPlaceWriter = false;
    qint64 m_adoptCheckedMs = 0;
};

// What this process's profile files share.
class ProfileFiles {
public:
    // The file a path names: every name of a file (another letter case, "./",
    // Windows separators) leads to its one entry.
    ProfileFile &at(QStringView path);

    std::uint64_t pass = 1;
    bool passCaching = false;   // files are checked once a pass (else on every read)
    bool deferWrites = false;   // writes made in a pass reach the disk at its end (or, batched, a little later)
    std::uint64_t revisions = 0;   // unique over all files: a document's state
    std::uint64_t statCalls = 0;
    std::vector<ProfileFile *> dirty;          // with writes still to make
    std::vector<ProfileFile *> withReplaced;   // with replaced versions still looked at (adoptLateWrites)

    bool stat(const QByteArray &path, struct stat &st);
    FolderState &folderState(const QByteArray &folder) { return m_folders[folder]; }
    void takeFolderLook(FolderState &f, const QByteArray &folder);
    // The folder as looked at in this pass (missing files ask on every pass).
    const FolderState &lookAtFolder(const QByteArray &folder);
    // The entry of a folder named like name without regard to case (the exact
    // name first), listed once for each state of the folder.
    QString nameInFolder(const QByteArray &folder, const Identity &identity, const QString &name);

private:
    struct Listing {
        Identity identity;
        std::vector<QString> names;
    };
    std::unordered_map<QString, std::unique_ptr<ProfileFile>, ExactHash, ExactEqual> m_files;
    std::unordered_map<QString, ProfileFile *, ExactHash, ExactEqual> m_aliases;
    std::unordered_map<QByteArray, FolderState> m_folders;
    std::unordered_map<QByteArray, Listing> m_listings;
    std::uint64_t m_folderEpochs = 0;
};

inline const IniDocument &ProfileFile::document()
{
    if (!m_files.passCaching || m_checkedPass != m_files.pass) {
        refresh();
        m_checkedPass = m_files.pass;
    }
    return m_document;
}

// The one set of profile files of this process.
ProfileFiles &profileFiles();

// Milliseconds of a steady clock, for the batched files' deadlines.
qint64 steadyMs();

} // namespace tev
