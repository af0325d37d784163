#pragma once
// ProgramFolders — Responsibilities: the program folder and its fixed
// sub-folders, and the mapping of Windows-form names ("Temp\bandmap20.ini")
// onto the Linux file system.
// Collaborations: every profile read and file access builds its path here.
//
// The program folder is the one given with --folder, else TEVLOG_HOME, else
// the executable's folder. All paths end in '/'. Names that arrive in Windows
// form use '\' or '/' as separators and are found case-insensitively, one
// component at a time; a component that does not exist yet keeps its case.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace tev {

class ProgramFolders {
public:
    explicit ProgramFolders(const QString &programFolder);

    // --folder DIR (or --folder=DIR) in args, else TEVLOG_HOME, else the executable's folder.
    static ProgramFolders fromArguments(const QStringList &args);

    QString ProgramPath, TempPath, LogPath, LanguagePath, ContestPath, BackupPath,
        SetupPath, WavPath, NetworkPath, AdifPath, SO2RPath;

    // A name relative to the program folder, in Windows or Linux form.
    QString resolve(QStringView name) const;

    // The second-radio copy runs from a folder whose path contains "SO2R".
    bool so2rFolder() const;
};

// Full path resolution: exact match first, then each missing component is
// looked up case-insensitively in its parent folder.
QString resolvePath(QStringView path);
// The names in a folder (native path), none when it cannot be read.
std::vector<QString> folderEntries(const QByteArray &dir);
// The entry named name, else one named so without regard to case (the last
// of them), else empty: how a Windows name finds its file here.
QString entryNamed(const std::vector<QString> &entries, const QString &name);

// Windows separators to Linux ones. A Windows drive path ("C:\\TevLog\\x.ini",
// as a host under Wine writes them) goes through the Wine prefix's drive
// links (WINEPREFIX, else ~/.wine: dosdevices/c: to ../drive_c, z: to /);
// a drive the prefix does not have stays as it is.
QString toLinuxSeparators(QStringView path);
// The folder a Wine drive letter stands for, empty when there is none.
QString wineDrive(QChar letter);

// A name from outside (update list, network message, INI value) that may be
// used as a file name inside one of our folders: no separators, no "..",
// not empty, not absolute.
bool isBareFileName(QStringView name);

} // namespace tev
