#include "common/profilefile.h"

#include "common/folders.h"
#include "common/logging.h"
#include "common/profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

namespace {

Identity identityOf(const struct stat &st)
{
    return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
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

} // namespace

bool ProfileFiles::stat(const QByteArray &path, struct stat &st)
{
    ++statCalls;
    return ::stat(path.constData(), &st) == 0;
}

void ProfileFiles::takeFolderLook(FolderState &f, const QByteArray &folder)
{
    struct stat st;
    const bool there = stat(folder, st);
    const Identity now = there ? identityOf(st) : Identity{};
    if (there != f.there || !(now == f.identity) || f.epoch == 0)
        f.epoch = ++m_folderEpochs;
    f.there = there;
    f.identity = now;
    f.lookedPass = pass;
}

const FolderState &ProfileFiles::lookAtFolder(const QByteArray &folder)
{
    FolderState &f = m_folders[folder];
    if (!passCaching || f.lookedPass != pass)
        takeFolderLook(f, folder);
    return f;
}

QString ProfileFiles::nameInFolder(const QByteArray &folder, const Identity &identity, const QString &name)
{
    Listing &listing = m_listings[folder];
    if (!(listing.identity == identity) || listing.names.empty()) {
        listing.identity = identity;
        listing.names = folderEntries(folder);
    }
    return entryNamed(listing.names, name);
}

ProfileFile &ProfileFiles::at(QStringView path)
{
    if (const auto alias = m_aliases.find(path); alias != m_aliases.end())
        return *alias->second;
    const QString resolved = QDir::cleanPath(resolvePath(path));
    auto it = m_files.find(resolved);
    if (it == m_files.end())
        it = m_files.emplace(resolved, std::make_unique<ProfileFile>(*this, resolved)).first;
    m_aliases.emplace(path.toString(), it->second.get());
    return *it->second;
}

ProfileFiles &profileFiles()
{
    static ProfileFiles files;
    return files;
}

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
            m_revision = ++m_files.revisions;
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
                torn = shorter || (!bytes.isEmpty() && !bytes.endsWith('\n')) || !m_files.stat(m_resolved, later)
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
    m_revision = ++m_files.revisions;
    m_exists = true;
}

void ProfileFile::refresh()
{
    if (!m_resolvedOnce)
        resolve();
    if (!m_exists) {
        const FolderState &folder = m_files.lookAtFolder(m_folder);
        if (folder.there && folder.epoch == m_folderEpoch)
            return;   // still missing: nothing was added to its folder
    }
    struct stat st;
    if (m_files.stat(m_resolved, st)) {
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
    const FolderState &folder = m_files.lookAtFolder(m_folder);
    const bool folderThere = folder.there;
    // Still missing, with nothing of ours in it: no change (the folder got
    // another file; a band map need not draw again for that). The first
    // look gives a revision all the same: 0 is "never looked at" to a cache.
    if (m_revision == 0 || m_exists || m_document.keyCount() > 0)
        m_revision = ++m_files.revisions;
    m_exists = false;
    m_document = IniDocument();
    if (folderThere) {   // the folder is where it was: find the name in it
        const QString given = QFileInfo(m_given).fileName();
        const QString found = m_files.nameInFolder(m_folder, folder.identity, given);
        m_resolved = m_folder + '/' + QFile::encodeName(found.isEmpty() ? given : found);
    } else {
        resolve();
    }
    if (m_files.stat(m_resolved, st))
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
    if (m_files.deferWrites) {
        document();   // current as of this pass
        // A value the file already has changes nothing: no write for it.
        if (std::all_of(keys.begin(), keys.end(), [&](const auto &kv) {
                const QString *now = m_document.find(section, kv.first);
                return now && *now == kv.second && m_pendingIndex.find(IniNameView{section, kv.first}) == m_pendingIndex.end();
            }))
            return;
        const bool batched = m_batched || late;
        if (m_pending.empty()) {
            m_files.dirty.push_back(this);
            m_dueMs = batched ? steadyMs() + (m_batched ? Profile::kBatchDelayMs : Profile::kLateDelayMs) : 0;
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
        m_revision = ++m_files.revisions;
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
    m_files.dirty.push_back(this);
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
    ++m_files.pass;   // our own write is visible at once, through every name of this file
    if (changed) {
        m_document = IniDocument(bytes);
        m_revision = ++m_files.revisions;
    } else {
        m_document.replaceBytes(bytes);   // our deferred writes are in it already
    }
    m_diskKeys = m_document.keyCount();
    m_identity = identityOf(st);
    m_mode = st.st_mode & 07777;
    m_exists = true;
    m_heldBack = false;
    m_checkedPass = m_files.pass;
    m_busySinceMs = 0;
    m_noSpaceSaid = false;
}

bool ProfileFile::copyIsCurrent()
{
    struct stat st;
    if (!m_exists || !m_files.stat(m_resolved, st) || !(identityOf(st) == m_identity))
        return false;
    const int fd = ::open(m_resolved.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool same = readAll(fd, st) == m_document.bytes();
    ::close(fd);
    return same;
}

ProfileFile::Placed ProfileFile::placeNewText(const QByteArray &bytes, Descriptor &replaced, bool lastTry)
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
    // A host that rewrites the file in place may have written while our text
    // was written (a slow disk, a busy machine): the file is read again and
    // our keys go into its new text, or the rename would undo the host's
    // write until the late-write check brings it back.
    if (ok && m_exists && m_inPlaceWriter && !lastTry && !copyIsCurrent()) {
        ::unlink(temp.constData());
        return Placed::Stale;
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
    constexpr int kAttempts = 3;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // The folder's state before our replace (and before our temporary
        // file): one we did not make starts a new epoch.
        FolderState &folder = m_files.folderState(m_folder);
        m_files.takeFolderLook(folder, m_folder);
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
        const Placed placed = placeNewText(bytes, replaced, attempt == kAttempts - 1);
        if (placed == Placed::Taken || placed == Placed::Stale)
            continue;   // there now, or changed: read and written into like any file that is there
        if (placed == Placed::Failed)
            return retry ? kNoSpaceRetryMs : 0;
        if (replaced.get() >= 0) {
            if (m_replaced.empty())
                m_files.withReplaced.push_back(this);
            m_replaced.push_back({replaced.get(), m_document.bytes(), m_identity, steadyMs() + kAdoptMs});
            (void)replaced.release();
        }
        // The state our replace left the folder in is ours: the same epoch.
        struct stat after;
        if (m_files.stat(m_folder, after)) {
            folder.identity = identityOf(after);
            folder.there = true;
        }
        struct stat st;
        if (m_files.stat(m_resolved, st)) {
            wrote(bytes, st, changed);
            m_settled = ageMs(st.st_mtim) >= kTimeGrainMs;
        } else {
            load();
        }
        folder.lookedPass = m_files.pass;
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

} // namespace tev
