#include "lanyard/network.h"

#include "common/cp1252.h"
#include "common/logging.h"
#include "common/textlines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tev::lanyard {

namespace {

// A box gets many files at once; each pass takes this many of a kind at most.
constexpr int kFilesPerPass = 200;
constexpr qint64 kSettleMs = 30;   // a file the host is still writing is left for the next pass

QString baseName(const QString &file, const char *extension)
{
    return file.chopped(qsizetype(std::strlen(extension)) + 1);
}

QStringList linesOf(const QString &path)
{
    const auto lines = readTextLines(path);
    return lines ? QStringList(*lines) : QStringList();
}

QString right(const QString &text, int width) { return text.trimmed().rightJustified(width, u' ', false); }

// The number printed as the host's system prints it: a blank before a number that is not negative.
QString numberText(int n) { return n < 0 ? QString::number(n) : u' ' + QString::number(n); }

} // namespace

int Online::count() const { return int(std::count(online.begin(), online.end(), true)); }

QString writePart(const QString &path, const QByteArray &bytes)
{
    // A name no reader's pattern matches; written whole or not at all: a
    // full share may show only at the flush or the close.
    const QFileInfo target(path);
    const QString part = target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".part");
    QFile f(part);
    const bool ok = f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() && f.flush();
    if (f.isOpen())
        f.close();
    if (!ok || f.error() != QFileDevice::NoError) {
        QFile::remove(part);
        return {};
    }
    return part;
}

bool putPart(const QString &part, const QString &path)
{
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(path).constData()) == 0)
        return true;
    QFile::remove(part);
    return false;
}

bool writeWhole(const QString &path, const QByteArray &bytes)
{
    // Then one rename: readers see the whole file or none. No sync to the
    // disk: these files live seconds.
    const QString part = writePart(path, bytes);
    return !part.isEmpty() && putPart(part, path);
}

std::optional<QByteArray> readRegular(const QString &path)
{
    // Never through a link (a station could plant one to any file the master
    // may read), nor a FIFO that would wait for a writer, nor a device.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat st;
    QFile f;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

bool copyWhole(const QString &from, const QString &to)
{
    const std::optional<QByteArray> bytes = readRegular(from);
    return bytes && writeWhole(to, *bytes);
}

QStringList filesWith(const QString &folder, const QString &extension)
{
    // Read as the bytes they are: a name that is not UTF-8 (a station on
    // another system) cannot be reached through a decoded name, and would
    // be tried at every pass for ever. It is set aside once, its bad bytes
    // as '_' and ".refused" after it.
    QStringList names;
    const QByteArray where = QFile::encodeName(folder), suffix = '.' + extension.toUtf8();
    DIR *dir = ::opendir(where.constData());
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (!name.endsWith(suffix) || name.size() == suffix.size())
            continue;
        const QByteArray path = where + '/' + name;
        struct stat st;
        if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;   // links, FIFOs, devices and folders are no files of the network
        auto toUtf16 = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString decoded = toUtf16(name);
        if (toUtf16.hasError()) {
            QByteArray aside;
            for (const char c : name)
                aside += (uchar(c) < 0x80 && uchar(c) >= 0x20) ? c : '_';
            aside = where + '/' + aside + ".refused";
            std::rename(path.constData(), aside.constData());
            qCWarning(lcLanyard) << path << "is no UTF-8 file name: set aside";
            continue;
        }
        names << decoded;
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

QString displayLine(int station, const QStringList &status)
{
    auto line = [&](int n) { return n <= status.size() ? status[n - 1] : QString(); };
    return right(QString::number(station), 2) + u':' + right(line(2), 3) + u'm' + right(line(3), 8) + u' '
        + right(line(4), 4) + right(line(6), 4) + u' ';
}

Network::Network(Settings settings) : m_s(std::move(settings)) {}

bool Network::refused(const QString &path, const Kind &k)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    if (S_ISREG(st.st_mode) && st.st_size <= k.largest)
        return false;
    const QString aside = path + QStringLiteral(".refused");
    const bool moved = std::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) == 0;
    fail(QStringLiteral("%1: %2 bytes, too large for a .%3 file; %4").arg(QFileInfo(path).fileName()).arg(st.st_size)
             .arg(QLatin1String(k.out), moved ? QStringLiteral("set aside") : QStringLiteral("left where it is")));
    return true;
}

void Network::fail(const QString &what)
{
    m_error = what;
    m_toldNow.insert(what);
    if (!m_toldBefore.contains(what))
        qCWarning(lcLanyard).noquote() << what;
}

void Network::pass()
{
    if (!m_s.valid())
        return;
    m_error.clear();
    m_toldBefore = std::exchange(m_toldNow, {});
    if (isSlave()) {
        for (const Kind &k : kKinds)
            if (!k.checked)
                fetchIncoming(k);
        copyStatusToMaster();
        for (const Kind &k : kKinds)
            sendOutgoing(k);
        copyOnlineFromMaster();
        readOnline();
        for (const Kind &k : kKinds)
            if (k.checked)
                fetchIncoming(k);
    } else if (isMaster()) {
        for (const Kind &k : kKinds)
            distribute(k);
        writeClock(QDateTime::currentDateTime());
    }
}

void Network::sendOutgoing(const Kind &k)
{
    if (!isSlave())
        return;
    const QString own = m_s.ownBox(), atMaster = m_s.masterBox(m_s.station);
    // Files sent before: gone from the master's box means taken; the own copy goes then.
    const QString sent = QLatin1String(k.out) + QStringLiteral(".sent");
    for (const QString &f : filesWith(own, sent))
        if (!QFile::exists(atMaster + f.chopped(5)))
            QFile::remove(own + f);
    if (!QDir(atMaster).exists()) {
        fail(QStringLiteral("master box %1 not reachable").arg(atMaster));
        return;
    }
    int n = 0;
    for (const QString &f : filesWith(own, QLatin1String(k.out))) {
        if (n++ >= kFilesPerPass)
            break;
        const QFileInfo info(own + f);
        if (info.lastModified().msecsTo(QDateTime::currentDateTime()) < kSettleMs || refused(own + f, k))
            continue;
        // Sent once, never again: the own copy is kept as ".sent" until the master took it.
        if (QFile::exists(own + f + QStringLiteral(".sent")))
            continue;
        if (!copyWhole(own + f, atMaster + f) || !QFile::rename(own + f, own + f + QStringLiteral(".sent"))) {
            fail(QStringLiteral("%1 not sent to the master").arg(f));
            return;
        }
    }
}

void Network::fetchIncoming(const Kind &k)
{
    if (!isSlave())
        return;
    const QString atMaster = m_s.masterBox(m_s.station), own = m_s.ownBox();
    const std::size_t slot = QLatin1String(k.in) == u"mgo" ? 0 : 1;
    int n = 0;
    for (const QString &f : filesWith(atMaster, QLatin1String(k.in))) {
        if (n++ >= kFilesPerPass)
            break;
        const QString name = QLatin1String(k.in) + f;
        if (refused(atMaster + f, k))
            continue;
        const bool repeat = k.checked && name == m_lastFetched[slot];
        if (!repeat && !QFile::exists(own + f)) {
            if (!copyWhole(atMaster + f, own + f)) {
                fail(QStringLiteral("%1 not fetched from the master").arg(f));
                return;
            }
        }
        if (k.checked)
            m_lastFetched[slot] = name;
        QFile::remove(atMaster + f);
    }
}

void Network::copyStatusToMaster()
{
    const QString name = QStringLiteral("status%1.net").arg(m_s.station);
    if (isSlave() && QFile::exists(m_s.ownNetwork + name) && QDir(m_s.masterNetwork).exists())
        if (!copyWhole(m_s.ownNetwork + name, m_s.masterNetwork + name))
            fail(QStringLiteral("status file not copied to the master"));
}

void Network::copyOnlineFromMaster()
{
    const QString name = QStringLiteral("online.net");
    if (isSlave() && QFile::exists(m_s.masterNetwork + name))
        copyWhole(m_s.masterNetwork + name, m_s.ownNetwork + name);
}

void Network::readOnline()
{
    const QStringList lines = linesOf(m_s.ownNetwork + QStringLiteral("online.net"));
    if (lines.isEmpty())
        return;
    const QString flags = lines.value(0);
    for (int n = 0; n < kStations; ++n) {
        m_online.online[std::size_t(n)] = flags.mid(n, 1) == u"1";
        m_online.lines[std::size_t(n)] = lines.value(1 + n);
        m_online.counters[std::size_t(n)] = lines.value(13 + n).trimmed().toInt();
    }
}

void Network::distribute(const Kind &k)
{
    if (!isMaster())
        return;
    for (int n = 1; n <= kStations; ++n) {
        if (!m_online.online[std::size_t(n - 1)])
            continue;
        const QString box = m_s.masterBox(n);
        int count = 0;
        for (const QString &f : filesWith(box, QLatin1String(k.out))) {
            if (count++ >= kFilesPerPass)
                break;
            const QString file = box + f;
            // The slaves' files arrive whole (renamed); only this station's host writes here as it likes.
            if (n == m_s.station && QFileInfo(file).lastModified().msecsTo(QDateTime::currentDateTime()) < kSettleMs)
                continue;
            if (refused(file, k))
                continue;
            // A station speaks only for itself: its number where the file names its sender.
            const int senderLine = QLatin1String(k.out) == u"mgi" ? 1 : QLatin1String(k.out) == u"pra" ? 2 : 0;
            if (senderLine > 0 && linesOf(file).value(senderLine - 1).trimmed() != QString::number(n)) {
                QFile::remove(file);
                fail(QStringLiteral("%1 in box %2 names another station: dropped").arg(f).arg(n));
                continue;
            }
            // Delivered to every station or to none: each copy is written
            // whole first, then all are put in place and the file goes. One
            // that cannot be written (a full share) leaves the file for the
            // next pass, and nothing half delivered.
            const QString delivered = baseName(f, k.out) + u'.' + QLatin1String(k.in);
            const std::optional<QByteArray> bytes = readRegular(file);
            if (!bytes) {
                fail(QStringLiteral("%1 in box %2 cannot be read").arg(f).arg(n));
                continue;
            }
            std::vector<std::pair<QString, QString>> parts;   // part, its place
            bool written = true;
            for (int i = 1; i <= kStations && written; ++i) {
                if (!m_online.online[std::size_t(i - 1)] || (i == n && !k.toSender))
                    continue;
                const QString to = m_s.masterBox(i) + delivered, part = writePart(to, *bytes);
                written = !part.isEmpty();
                if (written)
                    parts.emplace_back(part, to);
                else
                    fail(QStringLiteral("%1 not delivered to station %2; tried again").arg(delivered).arg(i));
            }
            if (!written) {
                for (const auto &p : parts)
                    QFile::remove(p.first);
                continue;
            }
            for (const auto &[part, to] : parts)
                if (!putPart(part, to))
                    fail(QStringLiteral("%1 not delivered: %2").arg(delivered, to));
            QFile::remove(file);
        }
    }
}

void Network::readStatusFiles()
{
    if (!isMaster())
        return;
    for (int n = 1; n <= kStations; ++n) {
        const std::size_t i = std::size_t(n - 1);
        const QString path = m_s.ownNetwork + QStringLiteral("status%1.net").arg(n);
        if (!QFile::exists(path)) {
            m_online.online[i] = false;
            m_online.lines[i].clear();
            continue;
        }
        // Each station's own ten lines: a short file leaves the rest empty.
        QStringList lines = linesOf(path).mid(0, 10);
        while (lines.size() < 10)
            lines << QString();
        // The life counter, in a range where counting down cannot overflow.
        int c = int(std::clamp<qlonglong>(lines[0].trimmed().toLongLong(), -1'000'000'000, 1'000'000'000));
        m_online.counters[i] = c;
        --c;
        m_online.online[i] = c > 0;
        lines[0] = numberText(c).trimmed();
        m_online.lines[i] = m_online.online[i] ? displayLine(n, lines) : QString();
        writeWhole(path, cp1252Encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    }
}

void Network::writeOnlineFile() const
{
    if (!isMaster())
        return;
    QStringList lines;
    QString flags;
    for (bool on : m_online.online)
        flags += on ? u'1' : u'0';
    lines << flags;
    for (const QString &l : m_online.lines)
        lines << l;
    for (int c : m_online.counters)
        lines << numberText(c);
    writeWhole(m_s.ownNetwork + QStringLiteral("online.net"), cp1252Encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
}

void Network::writeClock(const QDateTime &now) const
{
    const QString text = QStringLiteral("[CLOCK]\r\nTIME=%1\r\nDATE=%2\r\nUTC=%3\r\n")
                             .arg(now.time().toString(QStringLiteral("HH:mm:ss")), now.date().toString(Qt::ISODate),
                                  now.toUTC().toString(Qt::ISODateWithMs));
    writeWhole(m_s.ownNetwork + QStringLiteral("clock.net"), text.toLatin1());
}

QDateTime Network::readClock(const QString &clockFile)
{
    for (const QString &line : linesOf(clockFile))
        if (line.startsWith(QStringLiteral("UTC="))) {
            QDateTime t = QDateTime::fromString(line.mid(4).trimmed(), Qt::ISODateWithMs);
            t.setTimeSpec(Qt::UTC);
            return t;
        }
    return {};
}

} // namespace tev::lanyard
