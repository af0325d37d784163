#include "common/folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <dirent.h>
#include <sys/stat.h>

namespace tev {
namespace {

bool exists(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0;
}

// The entry of dir whose name equals name without regard to case, if any.
QString findInFolder(const QString &dir, const QString &name)
{
    return entryNamed(folderEntries(QFile::encodeName(dir.isEmpty() ? QStringLiteral("/") : dir)), name);
}

QString withSlash(QString path)
{
    if (!path.endsWith(u'/'))
        path += u'/';
    return path;
}

} // namespace

std::vector<QString> folderEntries(const QByteArray &dir)
{
    std::vector<QString> names;
    if (DIR *d = ::opendir(dir.constData())) {
        while (dirent *e = ::readdir(d))
            names.push_back(QFile::decodeName(e->d_name));
        ::closedir(d);
    }
    return names;
}

QString entryNamed(const std::vector<QString> &entries, const QString &name)
{
    QString found;
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0) {
            found = entry;
            if (entry == name)
                break;
        }
    }
    return found;
}

QString wineDrive(QChar letter)
{
    if (!letter.isLetter() || letter.unicode() > 0x7F)
        return {};
    QString prefix = qEnvironmentVariable("WINEPREFIX");
    if (prefix.isEmpty())
        prefix = QDir::homePath() + QStringLiteral("/.wine");
    // The link's target, followed to the end; empty when the drive or its target is missing.
    return QFileInfo(prefix + QStringLiteral("/dosdevices/") + letter.toLower() + u':').canonicalFilePath();
}

QString toLinuxSeparators(QStringView path)
{
    QString out = path.toString();
    out.replace(u'\\', u'/');
    if (out.size() >= 2 && out[1] == u':' && (out.size() == 2 || out[2] == u'/')) {
        const QString drive = wineDrive(out[0]);
        if (!drive.isEmpty())
            out = (drive.endsWith(u'/') ? drive.chopped(1) : drive) + out.mid(2);
    }
    return out;
}

QString resolvePath(QStringView rawPath)
{
    const QString path = toLinuxSeparators(rawPath);
    if (path.isEmpty() || exists(path))
        return path;
    const bool absolute = path.startsWith(u'/');
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    bool stillExisting = true;
    QString out = absolute ? QStringLiteral("/") : QString();
    for (qsizetype i = 0; i < parts.size(); ++i) {
        QString part = parts[i];
        if (stillExisting && part != u"." && part != u"..") {
            const QString candidate = out + part;
            if (!exists(candidate)) {
                const QString match = findInFolder(out.isEmpty() ? QStringLiteral(".") : out, part);
                if (match.isEmpty())
                    stillExisting = false;
                else
                    part = match;
            }
        }
        out += part;
        if (i + 1 < parts.size())
            out += u'/';
    }
    if (path.endsWith(u'/') && !out.endsWith(u'/'))
        out += u'/';
    return out;
}

bool isBareFileName(QStringView name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/')
        && !name.contains(u'\\') && !name.contains(u'\0') && !name.contains(u':');
}

ProgramFolders::ProgramFolders(const QString &programFolder)
{
    ProgramPath = withSlash(QDir::cleanPath(QFileInfo(toLinuxSeparators(programFolder)).absoluteFilePath()));
    auto sub = [this](const char *name) { return withSlash(resolvePath(ProgramPath + QLatin1String(name))); };
    TempPath = sub("Temp");
    LogPath = sub("Log");
    LanguagePath = sub("Language");
    ContestPath = sub("Contest");
    BackupPath = sub("Backup");
    SetupPath = sub("Setup");
    WavPath = sub("Wav");
    NetworkPath = sub("Network");
    AdifPath = sub("Adif");
    SO2RPath = sub("SO2R");
}

ProgramFolders ProgramFolders::fromArguments(const QStringList &args)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == u"--folder" && i + 1 < args.size())
            return ProgramFolders(args[i + 1]);
        if (args[i].startsWith(u"--folder="))
            return ProgramFolders(args[i].mid(9));
    }
    const QString home = qEnvironmentVariable("TEVLOG_HOME");
    if (!home.isEmpty())
        return ProgramFolders(home);
    return ProgramFolders(QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                        : QDir::currentPath());
}

QString ProgramFolders::resolve(QStringView name) const
{
    QString path = toLinuxSeparators(name);
    if (!path.startsWith(u'/'))
        path.prepend(ProgramPath);
    return resolvePath(path);
}

bool ProgramFolders::so2rFolder() const
{
    return ProgramPath.contains(u"so2r", Qt::CaseInsensitive);
}

} // namespace tev
