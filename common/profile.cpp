#include "common/profile.h"

#include "common/folders.h"
#include "common/profilefile.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QTimer>

#include <algorithm>

namespace tev {

namespace {

ProfileFile &fileAtPath(QStringView path) { return profileFiles().at(path); }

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
        QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, dispatcher, [] { ++profileFiles().pass; },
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
    ProfileFiles &files = profileFiles();
    ++files.pass;
    files.passCaching = on;
    files.deferWrites = on;
}

void Profile::flush()
{
    // A flush can write files that others wait for; take the list first.
    std::vector<ProfileFile *> files;
    files.swap(profileFiles().dirty);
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
    std::vector<ProfileFile *> &watched = profileFiles().withReplaced;
    watched.erase(std::remove_if(watched.begin(), watched.end(), [](ProfileFile *f) { return !f->adoptLateWrites(); }),
                  watched.end());
    std::vector<ProfileFile *> files;
    files.swap(profileFiles().dirty);
    const qint64 now = steadyMs();
    std::vector<ProfileFile *> waiting;
    for (ProfileFile *f : files) {
        if (f->dueMs() <= now)
            f->flush(true);   // what cannot be written now comes back to the list, due later
        else
            waiting.push_back(f);
    }
    std::vector<ProfileFile *> &dirty = profileFiles().dirty;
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

std::uint64_t Profile::checkingPass()
{
    const ProfileFiles &files = profileFiles();
    return files.passCaching ? files.pass : 0;
}

void Profile::newPass()
{
    endPass();
    ++profileFiles().pass;
}

void Profile::clearFileKeysIfUnchanged(QStringView file, QStringView section,
                                       const std::vector<std::pair<QString, QString>> &seen) const
{
    fileFor(file).clearUnchanged(section, seen);
}

void Profile::setBatched(QStringView file, bool on) const { fileFor(file).setBatched(on); }

void Profile::flushFile(QStringView file) const { fileFor(file).flush(); }

std::uint64_t Profile::revision(QStringView file) const
{
    ProfileFile &f = fileFor(file);
    f.document();
    return f.revision();
}

std::uint64_t Profile::statCalls() { return profileFiles().statCalls; }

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
