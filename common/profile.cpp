#include "common/profile.h"

#include "common/folders.h"
#include "common/inidocument.h"
#include "common/logging.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tev {

namespace {

std::uint64_t g_pass = 1;
bool g_passCaching = false;
std::uint64_t g_revision = 0;   // unique over all files: a document's state
bool g_deferWrites = false;   // writes made in a pass reach the disk at its end (or, batched, a little later)

// Milliseconds of a steady clock, for the batched files' deadlines.
qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
std::uint64_t g_statCalls = 0;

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

Identity identityOf(const struct stat &st)
{
    return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

bool statPath(const QByteArray &path, struct stat &st)
{
    ++g_statCalls;
    return ::stat(path.constData(), &st) == 0;
}

QByteArray readAll(int fd, const struct stat &st)
{
    QByteArray bytes;
    bytes.reserve(st.st_size > 0 ? static_cast<qsizetype>(st.st_size) : 0);
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        bytes.append(buffer, n);
    }
    return bytes;
}

// How long ago (wall clock, as file times are kept) a file time was.
std::int64_t ageMs(const timespec &t)
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return (std::int64_t(now.tv_sec) - t.tv_sec) * 1000 + (std::int64_t(now.tv_nsec) - t.tv_nsec) / 1'000'000;
}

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

// An exclusive advisory lock on the folder that holds a file, held while one
// process reads, edits and replaces the file.
class FolderLock {
public:
    explicit FolderLock(const QByteArray &folder) : m_fd(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (m_fd < 0) {
            qCWarning(lcProfile, "no lock on %s: %s", folder.constData(), std::strerror(errno));
            return;
        }
        int result;
        while ((result = ::flock(m_fd, LOCK_EX)) != 0 && errno == EINTR) {
        }
        if (result != 0)
            qCWarning(lcProfile, "no lock on %s: %s", folder.constData(), std::strerror(errno));
    }
    ~FolderLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);   // closing releases the lock
    }
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

private:
    int m_fd;
};

bool writeFully(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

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

FolderState &folderState(const QByteArray &folder)
{
    static std::unordered_map<QByteArray, FolderState> folders;
    return folders[folder];
}

void takeFolderLook(FolderState &f, const QByteArray &folder)
{
    static std::uint64_t epochs = 0;
    struct stat st;
    const bool there = statPath(folder, st);
    const Identity now = there ? identityOf(st) : Identity{};
    if (there != f.there || !(now == f.identity) || f.epoch == 0)
        f.epoch = ++epochs;
    f.there = there;
    f.identity = now;
    f.lookedPass = g_pass;
}

// The folder as looked at in this pass (missing files ask on every pass).
const FolderState &lookAtFolder(const QByteArray &folder)
{
    FolderState &f = folderState(folder);
    if (!g_passCaching || f.lookedPass != g_pass)
        takeFolderLook(f, folder);
    return f;
}

// The entry of a folder named like name without regard to case (the exact
// name first), listed once for each state of the folder.
QString nameInFolder(const QByteArray &folder, const Identity &identity, const QString &name)
{
    struct Listing {
        Identity identity;
        std::vector<QString> names;
    };
    static std::unordered_map<QByteArray, Listing> listings;
    Listing &listing = listings[folder];
    if (!(listing.identity == identity) || listing.names.empty()) {
        listing.identity = identity;
        listing.names = folderEntries(folder);
    }
    return entryNamed(listing.names, name);
}

} // namespace

// One profile file as the cache knows it.
class ProfileFile {
public:
    explicit ProfileFile(QString givenPath) : m_given(std::move(givenPath)) {}

    const IniDocument &document()
    {
        if (!g_passCaching || m_checkedPass != g_pass) {
            refresh();
            m_checkedPass = g_pass;
        }
        return m_document;
    }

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
    enum class Placed { Done, Taken, Failed };
    Placed placeNewText(const QByteArray &bytes, Descriptor &replaced);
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

namespace {
std::vector<ProfileFile *> &dirtyFiles()
{
    static std::vector<ProfileFile *> files;
    return files;
}
// The files with replaced versions still looked at (adoptLateWrites).
std::vector<ProfileFile *> &filesWithReplaced()
{
    static std::vector<ProfileFile *> files;
    return files;
}
} // namespace

void ProfileFile::applyPending()
{
    for (const Edit &e : m_pending)
        for (const auto &[key, value] : e.keys)
            m_document.setValue(e.section, key, value);
}

void ProfileFile::resolve()
{
    const QString resolved = resolvePath(m_given);
    m_resolved = QFile::encodeName(resolved);
    m_folder = QFile::encodeName(QFileInfo(resolved).path());
    m_resolvedOnce = true;
}

void ProfileFile::load()
{
    // A writer that rewrites the file in place (the Windows profile functions,
    // a host under Wine) leaves it empty or half written for a moment; a
    // replace by rename (ours) never does, but a file renamed into place may
    // be rewritten in place at once, so a new file is judged the same way.
    // A version just written is taken only once it holds still, ends a line
    // and has no fewer keys than the file had; after kTornWaitMs of waiting
    // it is taken (a host may delete keys). A version left empty counts as
    // unfinished for kSettleMs: its writer may be stalled between truncating
    // the file and writing it. Whatever such a writer still writes after a
    // replace of ours goes into the file we replaced and is taken over from
    // there (adoptLateWrites).
    QByteArray bytes;
    std::optional<IniDocument> parsed;   // when the check already parsed them
    struct stat st;
    bool torn = false;
    for (int waited = 0;; waited += kTornRetryMs) {
        const int fd = ::open(m_resolved.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::fstat(fd, &st) != 0) {
            if (fd >= 0)
                ::close(fd);
            m_exists = false;
            m_heldBack = false;
            m_document = IniDocument();
            m_revision = ++g_revision;
            return;
        }
        bytes = readAll(fd, st);
        parsed.reset();
        struct stat after;
        torn = ::fstat(fd, &after) != 0 || !(identityOf(after) == identityOf(st)) || bytes.size() != after.st_size;
        ::close(fd);
        if (!torn && m_exists && bytes == m_document.bytes())
            break;   // what we have: nothing to judge
        const std::int64_t age = torn ? -1 : std::max<std::int64_t>(ageMs(after.st_mtim), 0);
        if (age >= 0 && age <= kSettleMs) {
            // Fewer keys than the file had (empty, or cut at a line end): not done yet.
            const bool shorter = m_exists && parsed.emplace(bytes).keyCount() < m_diskKeys;
            if (age <= kTornWaitMs && waited < kTornWaitMs) {   // just written: it must hold still, whole lines
                ::usleep(kTornRetryMs * 1000);
                waited += kTornRetryMs;
                struct stat later;
                torn = shorter || (!bytes.isEmpty() && !bytes.endsWith('\n')) || !statPath(m_resolved, later)
                    || !(identityOf(later) == identityOf(after));
            } else if (shorter && bytes.isEmpty()) {
                // Truncated a while ago and not written yet: its writer
                // stalled (Wine's server truncates, the program writes later).
                // No waiting; our copy stays until it is done.
                torn = true;
                break;
            }
        }
        if (!torn || waited >= kTornWaitMs)
            break;
        ::usleep(kTornRetryMs * 1000);
    }
    m_heldBack = torn && m_exists;
    if (m_heldBack)
        return;   // our whole copy stays, and its identity: the next pass reads again
    m_settled = ageMs(st.st_mtim) >= kTimeGrainMs;
    const bool sameFile = m_exists && st.st_ino == m_identity.ino && st.st_dev == m_identity.dev;
    m_identity = identityOf(st);
    m_mode = st.st_mode & 07777;
    if (m_exists && bytes == m_document.bytes())
        return;   // looked at again, unchanged: what was built over it holds
    m_inPlaceWriter = m_inPlaceWriter || sameFile;
    m_document = parsed ? std::move(*parsed) : IniDocument(bytes);
    m_diskKeys = m_document.keyCount();
    m_revision = ++g_revision;
    m_exists = true;
}

void ProfileFile::refresh()
{
    if (!m_resolvedOnce)
        resolve();
    if (!m_exists) {
        const FolderState &folder = lookAtFolder(m_folder);
        if (folder.there && folder.epoch == m_folderEpoch)
            return;   // still missing: nothing was added to its folder
    }
    struct stat st;
    if (statPath(m_resolved, st)) {
        // A version seen within a tick of its time is read again once: a
        // later one of the same size may carry the same times.
        if (!m_exists || !(identityOf(st) == m_identity) || !m_settled) {
            load();
            applyPending();   // another process wrote: our deferred keys still stand
        }
        adoptLateWrites();
        return;
    }
    // Missing, and it was there or its folder changed: look again (another
    // case, a new folder).
    const FolderState &folder = lookAtFolder(m_folder);
    const bool folderThere = folder.there;
    m_exists = false;
    m_document = IniDocument();
    m_revision = ++g_revision;
    if (folderThere) {   // the folder is where it was: find the name in it
        const QString given = QFileInfo(m_given).fileName();
        const QString found = nameInFolder(m_folder, folder.identity, given);
        m_resolved = m_folder + '/' + QFile::encodeName(found.isEmpty() ? given : found);
    } else {
        resolve();
    }
    if (statPath(m_resolved, st))
        load();
    applyPending();   // deferred keys of a file not on disk yet still stand
    m_folderEpoch = folderThere ? folder.epoch : 0;
}

void ProfileFile::write(QStringView section, QStringView key, QStringView value, bool late)
{
    write(section, {{key.toString(), value.toString()}}, late);
}

void ProfileFile::write(QStringView section, const std::vector<std::pair<QString, QString>> &keys, bool late)
{
    if (g_deferWrites) {
        document();   // current as of this pass
        // A value the file already has changes nothing: no write for it.
        if (std::all_of(keys.begin(), keys.end(), [&](const auto &kv) {
                const QString *now = m_document.find(section, kv.first);
                return now && *now == kv.second && m_pendingIndex.find(IniNameView{section, kv.first}) == m_pendingIndex.end();
            }))
            return;
        const bool batched = m_batched || late;
        if (m_pending.empty()) {
            dirtyFiles().push_back(this);
            m_dueMs = batched ? steadyMs() + Profile::kBatchDelayMs : 0;
        } else if (!batched) {
            m_dueMs = 0;
        }
        for (const auto &[key, value] : keys) {
            m_document.setValue(section, key, value);
            if (const auto at = m_pendingIndex.find(IniNameView{section, key}); at != m_pendingIndex.end()) {
                m_pending[at->second.first].keys[at->second.second].second = value;
                continue;
            }
            if (m_pending.empty() || m_pending.back().section.compare(section, Qt::CaseInsensitive) != 0)
                m_pending.push_back({section.toString(), {}});
            m_pending.back().keys.emplace_back(key, value);
            m_pendingIndex.try_emplace(IniName{m_pending.back().section, key},
                                       std::pair{m_pending.size() - 1, m_pending.back().keys.size() - 1});
        }
        m_revision = ++g_revision;
        return;
    }
    writeNow({{section.toString(), keys}});
}

void ProfileFile::flush(bool retry)
{
    if (m_pending.empty())
        return;
    std::vector<Edit> edits = std::move(m_pending);
    m_pending.clear();
    m_pendingIndex.clear();
    if (const int again = writeNow(edits, true, false, retry))
        requeue(std::move(edits), again);
}

void ProfileFile::requeue(std::vector<Edit> edits, int retryMs)
{
    m_pending = std::move(edits);
    for (std::size_t i = 0; i < m_pending.size(); ++i)
        for (std::size_t k = 0; k < m_pending[i].keys.size(); ++k)
            m_pendingIndex.try_emplace(IniName{m_pending[i].section, m_pending[i].keys[k].first}, std::pair{i, k});
    applyPending();   // the file as read meanwhile does not hold them yet
    dirtyFiles().push_back(this);
    m_dueMs = steadyMs() + retryMs;
}

void ProfileFile::clearUnchanged(QStringView section, const std::vector<std::pair<QString, QString>> &seen)
{
    flush();
    writeNow({{section.toString(), seen}}, false, true);
}

QByteArray ProfileFile::edited(const std::vector<Edit> &edits, bool onlyUnchanged) const
{
    std::vector<Edit> cleared;
    if (onlyUnchanged) {
        for (const Edit &e : edits) {
            Edit &c = cleared.emplace_back(Edit{e.section, {}});
            for (const auto &[key, seen] : e.keys)
                if (const QString *now = m_document.find(e.section, key); now && *now == seen && !seen.isEmpty())
                    c.keys.emplace_back(key, QString());
        }
    }
    QByteArray bytes = m_document.bytes();
    for (const Edit &e : onlyUnchanged ? cleared : edits)
        bytes = IniDocument::withValues(bytes, e.section, e.keys);
    return bytes;
}

void ProfileFile::wrote(const QByteArray &bytes, const struct stat &st, bool changed)
{
    ++g_pass;   // our own write is visible at once, through every name of this file
    if (changed) {
        m_document = IniDocument(bytes);
        m_revision = ++g_revision;
    } else {
        m_document.replaceBytes(bytes);   // our deferred writes are in it already
    }
    m_diskKeys = m_document.keyCount();
    m_identity = identityOf(st);
    m_mode = st.st_mode & 07777;
    m_exists = true;
    m_heldBack = false;
    m_checkedPass = g_pass;
    m_busySinceMs = 0;
    m_noSpaceSaid = false;
}

bool ProfileFile::copyIsCurrent()
{
    struct stat st;
    if (!m_exists || !statPath(m_resolved, st) || !(identityOf(st) == m_identity))
        return false;
    const int fd = ::open(m_resolved.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool same = readAll(fd, st) == m_document.bytes();
    ::close(fd);
    return same;
}

ProfileFile::Placed ProfileFile::placeNewText(const QByteArray &bytes, Descriptor &replaced)
{
    const QByteArray temp = m_folder + "/.~" + QFile::encodeName(QFileInfo(QFile::decodeName(m_resolved)).fileName())
        + '.' + QByteArray::number(::getpid()) + ".tmp";
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    bool ok = fd >= 0;
    if (ok) {
        if (m_exists)
            ::fchmod(fd, m_mode);   // the replacement keeps the file's access rights
        ok = writeFully(fd, bytes);
        if (::close(fd) != 0)   // a full disk may show only here
            ok = false;
    }
    // The file we replace stays open for a while: a writer that opened
    // it before our rename writes into it.
    replaced.reset(ok && m_exists && m_inPlaceWriter ? ::open(m_resolved.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW)
                                                     : -1);
    // A new file never takes the place of one made meanwhile (the host's
    // first write): a link fails when the name is taken.
    bool taken = false;
    if (ok && !m_exists) {
        ok = ::link(temp.constData(), m_resolved.constData()) == 0;
        taken = !ok && errno == EEXIST;
        if (!ok && !taken)   // no links on this file system: as any replace
            ok = ::rename(temp.constData(), m_resolved.constData()) == 0;
        ::unlink(temp.constData());
    } else if (ok) {
        ok = ::rename(temp.constData(), m_resolved.constData()) == 0;
    }
    if (taken)
        return Placed::Taken;
    if (!ok) {
        if (!m_noSpaceSaid)
            qCWarning(lcProfile, "%s not written: %s", m_resolved.constData(), std::strerror(errno));
        m_noSpaceSaid = true;
        ::unlink(temp.constData());
        return Placed::Failed;
    }
    return Placed::Done;
}

int ProfileFile::writeNow(const std::vector<Edit> &edits, bool inMemory, bool onlyUnchanged, bool retry)
{
    if (!m_resolvedOnce || !m_exists)
        resolve();
    FolderLock lock(m_folder);
    for (int attempt = 0; attempt < 3; ++attempt) {
        // The folder's state before our replace (and before our temporary
        // file): one we did not make starts a new epoch.
        FolderState &folder = folderState(m_folder);
        takeFolderLook(folder, m_folder);
        // The file as it is now, under the lock, never only as we last saw it.
        bool changed = !inMemory;   // what our reads give changes with this write
        if (!copyIsCurrent()) {
            load();
            changed = true;
        }
        // Another writer is in the middle of rewriting the file in place (the
        // host's profile functions under Wine): our keys would go into half
        // its text. Wait until it is done; a deferred write waits for a later
        // pass instead, the event loop runs meanwhile.
        for (const qint64 until = steadyMs() + (retry ? kWriteWaitMs : kSettleMs); m_heldBack && steadyMs() < until;) {
            ::usleep(kTornRetryMs * 1000);
            load();
        }
        if (m_heldBack && retry) {
            if (!m_busySinceMs)
                m_busySinceMs = steadyMs();
            if (steadyMs() - m_busySinceMs < kSettleMs)
                return kBusyRetryMs;
        }
        const QByteArray bytes = edited(edits, onlyUnchanged);
        if (m_exists && bytes == m_document.bytes()) {
            m_busySinceMs = 0;
            return 0;
        }

        Descriptor replaced;
        const Placed placed = placeNewText(bytes, replaced);
        if (placed == Placed::Taken)
            continue;   // there now: read and written into like any file that is there
        if (placed == Placed::Failed)
            return retry ? kNoSpaceRetryMs : 0;
        if (replaced.get() >= 0) {
            if (m_replaced.empty())
                filesWithReplaced().push_back(this);
            m_replaced.push_back({replaced.get(), m_document.bytes(), m_identity, steadyMs() + kAdoptMs});
            (void)replaced.release();
        }
        // The state our replace left the folder in is ours: the same epoch.
        struct stat after;
        if (statPath(m_folder, after)) {
            folder.identity = identityOf(after);
            folder.there = true;
        }
        struct stat st;
        if (statPath(m_resolved, st)) {
            wrote(bytes, st, changed);
            m_settled = ageMs(st.st_mtim) >= kTimeGrainMs;
        } else {
            load();
        }
        folder.lookedPass = g_pass;
        return 0;
    }
    return 0;
}

bool ProfileFile::adoptLateWrites()
{
    const qint64 now = steadyMs();
    if (m_adopting || m_replaced.empty() || now - m_adoptCheckedMs < kAdoptCheckMs / 4)
        return !m_replaced.empty();
    m_adopting = true;
    m_adoptCheckedMs = now;
    std::vector<Edit> late;
    for (auto it = m_replaced.begin(); it != m_replaced.end();) {
        struct stat st;
        const bool readable = ::fstat(it->fd, &st) == 0;
        if (readable && !(identityOf(st) == it->identity)) {
            it->untilMs = now + kAdoptMs;
            // Still being written: looked at again at a later pass.
            if (ageMs(st.st_mtim) >= kTornWaitMs) {
                it->identity = identityOf(st);
                QByteArray text(qsizetype(st.st_size), Qt::Uninitialized);
                const ssize_t n = ::pread(it->fd, text.data(), size_t(text.size()), 0);
                text.truncate(n > 0 ? text.lastIndexOf('\n') + 1 : 0);   // whole lines only
                const IniDocument theirs(text), base(it->base);
                for (const auto &[name, value] : theirs.values()) {
                    const QString *before = base.find(name.section, name.key);
                    if (before && *before == value)
                        continue;
                    if (late.empty() || late.back().section.compare(name.section, Qt::CaseInsensitive) != 0)
                        late.push_back({name.section, {}});
                    late.back().keys.emplace_back(name.key, value);
                }
                it->base = text;   // what is taken over once is not taken again
            }
        }
        if (!readable || now > it->untilMs) {
            ::close(it->fd);
            it = m_replaced.erase(it);
        } else {
            ++it;
        }
    }
    for (const Edit &e : late) {
        qCInfo(lcProfile, "%s: %d keys written into the file we had replaced are taken over", m_resolved.constData(),
               int(e.keys.size()));
        write(e.section, e.keys);
    }
    m_adopting = false;
    return !m_replaced.empty();
}

namespace {

// Every file this process has read or written, by the path it was named with.
std::unordered_map<QString, std::unique_ptr<ProfileFile>, ExactHash, ExactEqual> &cache()
{
    static std::unordered_map<QString, std::unique_ptr<ProfileFile>, ExactHash, ExactEqual> files;
    return files;
}

// Every name a file was asked for, to its one entry: all names of a file
// (another letter case, "./", Windows separators) share what was read and written.
std::unordered_map<QString, ProfileFile *, ExactHash, ExactEqual> &aliases()
{
    static std::unordered_map<QString, ProfileFile *, ExactHash, ExactEqual> names;
    return names;
}

ProfileFile &fileAtPath(QStringView path)
{
    auto &names = aliases();
    if (const auto alias = names.find(path); alias != names.end())
        return *alias->second;
    const QString resolved = QDir::cleanPath(resolvePath(path));
    auto &files = cache();
    auto it = files.find(resolved);
    if (it == files.end())
        it = files.emplace(resolved, std::make_unique<ProfileFile>(resolved)).first;
    names.emplace(path.toString(), it->second.get());
    return *it->second;
}

QString valueOr(ProfileFile &file, QStringView section, QStringView key, QStringView fallback)
{
    const QString *v = file.document().find(section, key);
    return v ? *v : fallback.left(kProfileReadLimit).toString();
}

int intOr(ProfileFile &file, QStringView section, QStringView key, int fallback)
{
    const QString *v = file.document().find(section, key);
    return v ? profileInt(*v) : fallback;
}

const Profile *g_processProfile = nullptr;

} // namespace

int profileInt(QStringView value)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < value.size() && (value[i] == u'-' || value[i] == u'+')) {
        negative = value[i] == u'-';
        ++i;
    }
    long long n = 0;
    for (; i < value.size() && value[i] >= u'0' && value[i] <= u'9'; ++i) {
        n = n * 10 + (value[i].unicode() - u'0');
        if (n > 0x7fffffffLL)
            n = 0x7fffffffLL + (negative ? 1 : 0);
    }
    return static_cast<int>(negative ? -n : n);
}

Profile::Profile(const ProgramFolders &folders) : m_folders(folders)
{
    m_main = &fileAtPath(folders.ProgramPath + QStringLiteral("TEVLOG.INI"));
    m_main->expectInPlaceWriter();
}

Profile::~Profile() = default;

ProfileFile &Profile::fileFor(QStringView name) const
{
    if (m_lastFile && name == m_lastName)
        return *m_lastFile;
    auto it = m_byName.find(name);
    if (it == m_byName.end()) {
        QString relative = toLinuxSeparators(name);
        ProfileFile &file = fileAtPath(relative.startsWith(u'/') ? relative : m_folders.ProgramPath + relative);
        it = m_byName.emplace(name.toString(), &file).first;
    }
    m_lastName = it->first;
    m_lastFile = it->second;
    return *it->second;
}

QString Profile::read(QStringView section, QStringView key, QStringView fallback) const
{
    return valueOr(*m_main, section, key, fallback);
}

QString Profile::readUntrimmed(const TextSeries &s, int n) const
{
    ProfileFile &file = s.file ? fileFor(s.file) : *m_main;
    const IniDocument &document = file.document();
    const QString key = s.name(n);
    const QString *value = document.find(s.section, key);
    if (!value)
        return QString::fromUtf16(s.fallback);
    // Our own write still on its way is what counts: the bytes are older then.
    const std::optional<QString> untrimmed = value->isEmpty() ? std::nullopt : document.untrimmedValue(s.section, key);
    return untrimmed && untrimmed->trimmed() == *value ? *untrimmed : *value;
}

int Profile::readInt(QStringView section, QStringView key, int fallback) const
{
    return intOr(*m_main, section, key, fallback);
}

void Profile::write(QStringView section, QStringView key, QStringView value) const
{
    m_main->write(section, key, value);
}

void Profile::writeLate(const TextKey &key, QStringView value) const
{
    (key.file ? fileFor(key.file) : *m_main).write(key.section, key.name, value, true);
}

QString Profile::readFile(QStringView file, QStringView section, QStringView key, QStringView fallback) const
{
    return valueOr(fileFor(file), section, key, fallback);
}

int Profile::readIntFile(QStringView file, QStringView section, QStringView key, int fallback) const
{
    return intOr(fileFor(file), section, key, fallback);
}

void Profile::writeFile(QStringView file, QStringView section, QStringView key, QStringView value) const
{
    fileFor(file).write(section, key, value);
}

void Profile::writeFileKeys(QStringView file, QStringView section,
                            const std::vector<std::pair<QString, QString>> &keys) const
{
    fileFor(file).write(section, keys);
}

QString Profile::readPath(QStringView path, QStringView section, QStringView key, QStringView fallback)
{
    return valueOr(fileAtPath(path), section, key, fallback);
}

int Profile::readIntPath(QStringView path, QStringView section, QStringView key, int fallback)
{
    return intOr(fileAtPath(path), section, key, fallback);
}

void Profile::writePath(QStringView path, QStringView section, QStringView key, QStringView value)
{
    fileAtPath(path).write(section, key, value);
}

void Profile::followEventLoop(bool on)
{
    static bool connected = false;
    auto *dispatcher = QAbstractEventDispatcher::instance();
    if (on && !dispatcher)
        return;
    if (on && !connected) {
        // Every return from a wait of the event loop starts a new pass: what
        // another process wrote before it woke us (a key, then a command)
        // is seen in it. What was written reaches the disk before the loop waits.
        QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, dispatcher, [] { ++g_pass; },
                         Qt::DirectConnection);
        // The dispatcher says "awake" before its wait, and the timers and
        // sockets that end the wait run after it in the same call: the pass
        // is renewed at the wait as well, or a timer would see what the
        // pass before the wait saw (a host polling every 20 ms would see
        // new keys only every other tick).
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, &Profile::newPass,
                         Qt::DirectConnection);
        if (auto *app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, app, &Profile::flush, Qt::DirectConnection);
        connected = true;
    }
    if (!on)
        flush();
    ++g_pass;
    g_passCaching = on;
    g_deferWrites = on;
}

void Profile::flush()
{
    // A flush can write files that others wait for; take the list first.
    std::vector<ProfileFile *> files;
    files.swap(dirtyFiles());
    for (ProfileFile *f : files)
        f->flush();
}

namespace {
// Wakes the event loop when the first batched file falls due, so the pass
// that follows writes it.
QTimer &batchWake()
{
    static QTimer *timer = [] {
        auto *t = new QTimer(QCoreApplication::instance());
        t->setSingleShot(true);
        t->setTimerType(Qt::CoarseTimer);
        return t;
    }();
    return *timer;
}
} // namespace

void Profile::endPass()
{
    std::vector<ProfileFile *> &watched = filesWithReplaced();
    watched.erase(std::remove_if(watched.begin(), watched.end(), [](ProfileFile *f) { return !f->adoptLateWrites(); }),
                  watched.end());
    std::vector<ProfileFile *> files;
    files.swap(dirtyFiles());
    const qint64 now = steadyMs();
    std::vector<ProfileFile *> waiting;
    for (ProfileFile *f : files) {
        if (f->dueMs() <= now)
            f->flush(true);   // what cannot be written now comes back to the list, due later
        else
            waiting.push_back(f);
    }
    std::vector<ProfileFile *> &dirty = dirtyFiles();
    dirty.insert(dirty.end(), waiting.begin(), waiting.end());
    // Replaced files are looked at again while writers may still write into them.
    qint64 next = watched.empty() ? 0 : now + ProfileFile::kAdoptCheckMs;
    for (const ProfileFile *f : dirty)
        next = next ? std::min(next, f->dueMs()) : f->dueMs();
    if (next && QCoreApplication::instance()) {
        QTimer &wake = batchWake();
        const int in = int(std::max<qint64>(next - now, 0));
        if (!wake.isActive() || wake.remainingTime() > in)
            wake.start(in);
    }
}

std::uint64_t Profile::checkingPass() { return g_passCaching ? g_pass : 0; }

void Profile::newPass()
{
    endPass();
    ++g_pass;
}

void Profile::clearFileKeysIfUnchanged(QStringView file, QStringView section,
                                       const std::vector<std::pair<QString, QString>> &seen) const
{
    fileFor(file).clearUnchanged(section, seen);
}

void Profile::setBatched(QStringView file, bool on) const { fileFor(file).setBatched(on); }

std::uint64_t Profile::revision(QStringView file) const
{
    ProfileFile &f = fileFor(file);
    f.document();
    return f.revision();
}

std::uint64_t Profile::statCalls() { return g_statCalls; }

void setProcessProfile(const Profile *profile) { g_processProfile = profile; }

const Profile &processProfile()
{
    Q_ASSERT(g_processProfile);
    return *g_processProfile;
}

int Ini_Read_Int(QStringView section, QStringView key, int fallback)
{
    return processProfile().readInt(section, key, fallback);
}
QString Ini_Read(QStringView section, QStringView key, QStringView fallback)
{
    return processProfile().read(section, key, fallback);
}
QString Ini_Read_File(QStringView file, QStringView section, QStringView key, QStringView fallback)
{
    return processProfile().readFile(file, section, key, fallback);
}
QString Ini_Read_Path(QStringView path, QStringView section, QStringView key, QStringView fallback)
{
    return Profile::readPath(path, section, key, fallback);
}
void Ini_Write(QStringView section, QStringView key, QStringView value)
{
    processProfile().write(section, key, value);
}
void Ini_Write_File(QStringView file, QStringView section, QStringView key, QStringView value)
{
    processProfile().writeFile(file, section, key, value);
}
void Ini_Write_Path(QStringView path, QStringView section, QStringView key, QStringView value)
{
    Profile::writePath(path, section, key, value);
}

} // namespace tev
