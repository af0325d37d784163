/*
 * Reads and writes this station's network folder, whose path is rebuilt from STATIONNUMBER at each
 * call. The three send methods number their files from counters kept in each object and leave the
 * format to writeNetworkFile. takeFiles hands each matching file's first line to a callback and
 * deletes the file; discardFiles is takeFiles without a callback.
 */
#include "sidecar/cluster/link/networkfolder.h"

#include "common/folders.h"
#include "common/keys/network.h"
#include "common/logging.h"
#include "common/profile.h"
#include "common/textlines.h"
#include "common/utilities.h"
#include "sidecar/cluster/sources.h"

#include <QDir>
#include <QFile>

namespace tev::cluster {

NetworkFolder::NetworkFolder(const ProgramFolders &folders, const Profile &profile)
    : m_folders(folders), m_profile(profile)
{
}

QString NetworkFolder::path() const
{
    // Station number 3 gives NetworkPath followed by "3/"; a changed number moves every later read
    // and write.
    return m_folders.NetworkPath + QString::number(m_profile.read(keys::network::STATIONNUMBER)) + u'/';
}

bool NetworkFolder::exists() const { return QDir(path()).exists(); }

bool NetworkFolder::sendSpot(const QString &line)
{
    // The counter rises before use, so the first spot file is DXSpot_1.pri; each counter starts
    // again at 0 with a new object.
    return writeNetworkFile(path(), QStringLiteral("DXSpot_%1.pri").arg(++m_spots),
                            {line, QStringLiteral("XXX"), QStringLiteral("XXX")});
}

bool NetworkFolder::sendText(const QString &text)
{
    return writeNetworkFile(path(), QStringLiteral("Text_%1.pra").arg(++m_texts),
                            {text, QString::number(m_profile.read(keys::network::STATIONNUMBER)), QStringLiteral("XXX")});
}

bool NetworkFolder::sendAnnouncement(const QString &command)
{
    return writeNetworkFile(path(), QStringLiteral("DXAnnounce_%1.pra").arg(++m_announcements),
                            {command, QString::number(m_profile.read(keys::network::STATIONNUMBER)),
                             QStringLiteral("XXX")});
}

void NetworkFolder::takeFiles(const QString &pattern, int waitMs, const std::function<void(const QString &)> &take) const
{
    const QDir folder(path());
    for (const QString &f : folder.entryList({pattern}, QDir::Files)) {
        if (waitMs > 0)
            Wait_Ms(waitMs);
        const QString file = folder.filePath(f);
        if (take) {
            if (const auto lines = readTextLines(file); lines && !lines->isEmpty())
                take(lines->first());
        }
        // A file is deleted whether it was read, was empty or unreadable, or was skipped because
        // take is null.
        if (!QFile::remove(file))
            qCWarning(lcCluster) << "network file" << file << "could not be deleted";
    }
}

void NetworkFolder::discardFiles(const QString &pattern, int waitMs) const { takeFiles(pattern, waitMs, nullptr); }

} // namespace tev::cluster
