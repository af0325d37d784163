/*
 * Builds a station folder from a demo tree and writes its master.dat call list. Both functions
 * return an empty string on success and an error text otherwise.
 */
#include "tools/hostsim/stationfolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace hostsim {

QString defaultDemoFolder() { return QStringLiteral(TEVLOG_SOURCE_DIR "/demo"); }

QString initStation(const QString &folder, const QString &demoFolder)
{
    QDir target(folder);
    // mkpath(".") creates the folder and any missing parents. Failures of the sub-folders below
    // are not checked.
    if (!target.mkpath(QStringLiteral(".")))
        return QStringLiteral("cannot create %1").arg(folder);
    for (const char *sub : {"Language", "Log", "Temp", "Backup", "Wav", "Contest", "Update", "Network", "Adif",
                            "Setup"})
        target.mkpath(QLatin1String(sub));
    const QDir source(demoFolder);
    // The sub-folders already exist at this point, so a missing demo folder still leaves an empty
    // station.
    if (!source.exists())
        return QStringLiteral("no demo station at %1").arg(demoFolder);
    QDirIterator it(demoFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        const QString relative = source.relativeFilePath(from);
        const QString to = target.filePath(relative);
        target.mkpath(QFileInfo(relative).path());
        // QFile::copy does not overwrite, so an existing file is removed first. The first failed
        // copy ends the run and keeps the files copied so far.
        QFile::remove(to);
        if (!QFile::copy(from, to))
            return QStringLiteral("cannot copy %1 to %2").arg(from, to);
        // Each copy gets owner read and write whatever the source allowed, so the station's files
        // can be changed later.
        QFile(to).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    return {};
}

QString writeMasterFile(const QString &folder, const QString &masterScp, int *calls)
{
    QFile in(masterScp);
    if (!in.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read %1").arg(masterScp);
    QByteArray out;
    int n = 0;
    for (const QByteArray &raw : in.readAll().split('\n')) {
        // trimmed() also drops the '\r' of CRLF input, so "# x\r\nDL1AB\r\n\r\n" yields
        // "DL1AB\r\n" and a count of 1.
        const QByteArray call = raw.trimmed();
        if (call.isEmpty() || call.startsWith('#'))
            continue;
        out += call + "\r\n";
        ++n;
    }
    // QSaveFile replaces master.dat only on commit, so a failed write keeps the old file and
    // leaves *calls untouched.
    QSaveFile file(QDir(folder).filePath(QStringLiteral("master.dat")));
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit())
        return QStringLiteral("cannot write master.dat in %1").arg(folder);
    if (calls)
        *calls = n;
    return {};
}

} // namespace hostsim
