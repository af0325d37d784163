/*
 * Carries out the host's file commands with plain file operations. A Windows-style,
 * case-insensitive pattern matcher selects the files. Loose files in the program folder are moved
 * into their subfolders by a fixed table, with a backup when names collide. The network exchange
 * folders are emptied. The second radio's installation is built in SO2R.new and renamed into
 * place. Each step reports through a StatusNote, and a failed create, copy or rename throws
 * AppError 75 naming the path.
 */
#include "sidecar/station/housekeeping.h"

#include "common/errors.h"
#include "common/folders.h"
#include "common/profile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace tev {

namespace {

// Greedy matching with one backtrack point. For pattern "*abrillo.log" and name "cabrillo.log",
// the star first matches nothing and 'a' fails against 'c'. The backtrack then gives the star one
// character, and the rest matches from 'a' on.
bool matchFrom(QStringView p, QStringView n)
{
    // Iterative "*" matching with one backtrack point.
    qsizetype pi = 0, ni = 0, star = -1, mark = 0;
    while (ni < n.size()) {
        // '?' takes any single character, and other characters compare after case folding.
        if (pi < p.size() && (p[pi] == u'?' || p[pi].toCaseFolded() == n[ni].toCaseFolded())) {
            ++pi;
            ++ni;
        } else if (pi < p.size() && p[pi] == u'*') {
            star = pi++;
            mark = ni;
        } else if (star >= 0) {
            pi = star + 1;
            ni = ++mark;
        } else {
            return false;
        }
    }
    // Stars left at the end of the pattern match the empty rest.
    while (pi < p.size() && p[pi] == u'*')
        ++pi;
    return pi == p.size();
}

// Code 1's table: patterns and their folder, in order.
struct MoveRow {
    std::initializer_list<const char16_t *> patterns;
    const char16_t *folder;
};
// Rows run top to bottom, and a file moved by one row is gone from the program folder for the
// later rows. So "*abrillo.log" files reach Contest before "*.log" sends logs to Log, and "*.con"
// files go to Log, leaving the Contest row's "*.con" nothing to find.
const MoveRow kMoves[] = {
    {{u"*.bak"}, u"Backup"},
    {{u"*.lan"}, u"Language"},
    {{u"*abrillo.log"}, u"Contest"},
    {{u"*.log", u"*.qtc", u"*_qtc.ini"}, u"Log"},
    {{u"*.adi", u"*.adf"}, u"Adif"},
    {{u"*.con", u"*.rx"}, u"Log"},
    {{u"*.wav"}, u"Wav"},
    {{u"*.rcs"}, u"Setup"},
    {{u"cty*File.dat", u"*.cal", u"*.adr", u"*.ban", u"*.cqz", u"*.dxc", u"*.iot", u"*.itu", u"*.sta", u"*.wpx", u"*.sdk"},
     u"Temp"},
    {{u"*.70", u"*.2", u"*.6", u"*.10", u"*.12", u"*.15", u"*.17", u"*.20", u"*.30", u"*.40", u"*.80", u"*.160", u"*.sum",
      u"*.all", u"*.mul", u"*.dup", u"*.w", u"*.ve", u"*.zon", u"*.ok", u"*.con", u"*.dis", u"*.lic", u"*.icd", u"*.i", u"*.ea",
      u"*.sp", u"*.xe", u"*.obl", u"*.ur", u"*_SSB.*", u"*_CW.*"},
     u"Contest"},
};
// Each folder is created if missing before any move, so Files_Move can rename into it.
const char16_t *const kFolders[] = {u"Language", u"Log", u"Temp", u"Backup", u"Wav", u"Contest", u"Update", u"Network", u"Adif",
                                    u"Setup"};
const char16_t *const kOldPrograms[] = {u"TevBandMap.exe", u"TevMultiWin.exe", u"TevPRModul.exe", u"Tev_TRXControl.exe",
                                        u"TRXSetup.ini"};

// Patterns copied from the program folder into the new SO2R folder.
const char16_t *const kSo2rCopies[] = {
    u"*.exe",  u"*.dat",  u"*.hlp",       u"*.dll",   u"*.tev",   u"*.txt",       u"*.qda",          u"a*.ini",  u"c*.ini",
    u"e*.ini", u"f*.ini", u"h*.ini",      u"i*.ini",  u"j*.ini",  u"l*.ini",      u"master*.*",      u"n*.ini",  u"o*.ini",
    u"p*.ini", u"rac.ini", u"ref.ini",    u"russian.ini", u"iaru_hq.ini", u"uk*.ini", u"ur.ini",      u"x*.ini",  u"y*.ini",
};

struct IniKey {
    const char16_t *section, *key, *fallback;
};
// Each key is copied from the main TEVLOG.INI into the SO2R copy, and the third value is the
// fallback when the main file lacks it.
const IniKey kSo2rKeys[] = {
    {u"GENERAL", u"CALL", u"MYCALL"},           {u"GENERAL", u"CALL2", u"MYCALL2"},
    {u"GENERAL", u"CALLACTIVE", u"1"},          {u"GENERAL", u"CALL2ACTIVE", u"0"},
    {u"GENERAL", u"DXCC", u"MYDXCC"},           {u"GENERAL", u"FIRSTNAME", u"MYFIRSTNAME"},
    {u"GENERAL", u"NAME", u"MYNAME"},           {u"GENERAL", u"STREET", u"MYSTREET"},
    {u"GENERAL", u"ZIPCODE", u"MYZIPCODE"},     {u"GENERAL", u"CITY", u"MYCITY"},
    {u"GENERAL", u"US_STATE", u"MY_US_STATE"},  {u"GENERAL", u"ZONE", u"MY_ZONE"},
    {u"GENERAL", u"ITUZONE", u"MY_ITUZONE"},    {u"GENERAL", u"COUNTRY", u"MY_COUNTRY"},
    {u"GENERAL", u"EMAIL", u"MY_EMAIL"},        {u"GENERAL", u"HOMEPAGE", u"MY_HOMEPAGE"},
    {u"GENERAL", u"CONTINENT", u"MY_CONTINENT"}, {u"GENERAL", u"LANGUAGE", u"english3.lan"},
    {u"GENERAL", u"HELP", u"english"},          {u"GENERAL", u"DOK", u"DOK"},
    {u"GENERAL", u"TX-POWER", u"100"},          {u"GENERAL", u"DIG-NUMBER", u"DIGNUMBER"},
    {u"GENERAL", u"LOCATOR", u"JN69BB"},        {u"GENERAL", u"AGCW", u"AGCW-NUMBER"},
    {u"GENERAL", u"LICENSEYEAR", u"YYYY"},      {u"SETUP", u"UTC", u"0"},
    {u"SETUP", u"DISTANCE", u"KM"},             {u"SETUP", u"LONGITUDE", u"-12"},
    {u"SETUP", u"LATITUDE", u"49"},             {u"SETUP", u"SERIALNUMBER_PER_BAND", u"0"},
    {u"CALLBOOK", u"PATH", u""},                {u"CALLBOOK", u"CDTYPE", u"0"},
};

void ensure(bool ok, const QString &what)
{
    if (!ok)
        throw AppError(75, QStringLiteral("Path/File access error: %1").arg(what));
}

void copyFile(const QString &from, const QString &to)
{
    // QFile::copy does not overwrite, so the target is removed first.
    QFile::remove(to);
    ensure(QFile::copy(from, to), to);
}

void copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    // Directories are listed too, so empty subfolders are recreated; hidden entries are included.
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + u'/' + QDir(from).relativeFilePath(path);
        if (it.fileInfo().isDir())
            ensure(QDir().mkpath(target), target);
        else
            copyFile(path, target);
    }
}

} // namespace

bool filePatternMatch(QStringView pattern, QStringView name)
{
    if (matchFrom(pattern, name))
        return true;
    // "x*.*" also takes "xyz": a name without a dot has an empty extension.
    return pattern.endsWith(u".*") && !name.contains(u'.') && matchFrom(pattern.chopped(2), name);
}

QStringList matchingFiles(const QString &folder, QStringView pattern)
{
    QStringList out;
    // Only files, hidden ones included, in name order.
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name))
        if (filePatternMatch(pattern, name))
            out.append(name);
    return out;
}

void Files_Move(const QString &folder, const QString &target, QStringView pattern, const QString &backup, const StatusNote &note)
{
    note(QStringLiteral("Move files from\r%1%2\r  to  \r%3").arg(folder).arg(pattern).arg(target));
    for (const QString &name : matchingFiles(folder, pattern)) {
        // Names are appended directly, so folder and target must end in a separator.
        const QString from = folder + name, to = target + name;
        if (QFileInfo::exists(to)) {
            // The older of the two goes to Backup; the newer stays in target.
            QDir().mkpath(backup);
            // When the source is older than the file already in target, the source goes to backup
            // and target is left alone. Otherwise, equal times included, the file in target goes
            // to backup and the source takes its place.
            const bool loseNewer = QFileInfo(from).lastModified() < QFileInfo(to).lastModified();
            const QString older = loseNewer ? from : to;
            // rename does not overwrite, so an earlier backup of the same name is removed first.
            QFile::remove(backup + name);
            ensure(QFile::rename(older, backup + name), backup + name);
            if (loseNewer)
                continue;
        }
        ensure(QFile::rename(from, to), to);
    }
}

void Files_Delete(const QString &folder, QStringView pattern, const StatusNote &note)
{
    note(QStringLiteral("Delete files from\r%1%2").arg(folder).arg(pattern));
    // A file that cannot be removed is passed over without an error.
    for (const QString &name : matchingFiles(folder, pattern))
        QFile::remove(folder + name);
}

void Dateien_in_die_richtigen_Verzeichnisse_verschieben(const ProgramFolders &folders, const StatusNote &note)
{
    note(QStringLiteral("Move files in directorys"));
    const QString program = folders.ProgramPath;
    // Each subfolder path is resolved and given a trailing '/', as Files_Move needs.
    auto sub = [&](const char16_t *name) { return resolvePath(program + QString::fromUtf16(name)) + u'/'; };
    for (const char16_t *f : kFolders)
        ensure(QDir().mkpath(sub(f)), sub(f));
    const QString backup = sub(u"Backup");
    for (const MoveRow &row : kMoves)
        for (const char16_t *pattern : row.patterns)
            Files_Move(program, sub(row.folder), QStringView(pattern), backup, note);
    // The uninstaller's logs belong in the program folder.
    for (const QString &name : matchingFiles(sub(u"Log"), u"UnInst*.log")) {
        copyFile(sub(u"Log") + name, program + name);
        QFile::remove(sub(u"Log") + name);
    }
    note(QStringLiteral("Delete old unused files"));
    for (const char16_t *old : kOldPrograms)
        Files_Delete(program, QStringView(old), note);
}

void Network_Files_Delete(const ProgramFolders &folders, const StatusNote &note)
{
    note(QStringLiteral("Delete Network Files"));
    const QString network = resolvePath(folders.ProgramPath + QStringLiteral("Network")) + u'/';
    // The Network root and its numbered folders 1 to 12 are all emptied; missing numbered folders
    // are created first.
    QStringList boxes{network};
    for (int n = 1; n <= 12; ++n) {
        ensure(QDir().mkpath(network + QString::number(n)), network + QString::number(n));
        boxes.append(network + QString::number(n) + u'/');
    }
    for (const QString &box : boxes)
        for (const char16_t *pattern : {u"*.net", u"*.out", u"*.in", u"*.pr*"})
            Files_Delete(box, QStringView(pattern), note);
}

void SO2Rdateien_einrichten(const ProgramFolders &folders, const StatusNote &note)
{
    note(QStringLiteral("Setup SO2R Files"));
    const QString program = folders.ProgramPath;
    const QString so2r = resolvePath(program + QStringLiteral("SO2R"));
    // fresh ends in '/' because names are appended to it, while old is only ever renamed or
    // removed.
    const QString fresh = program + QStringLiteral("SO2R.new/"), old = program + QStringLiteral("SO2R.old");
    // Leftovers from an earlier run that stopped part way are cleared before building.
    QDir(fresh).removeRecursively();
    QDir(old).removeRecursively();
    for (const char16_t *f : {u"Language", u"Log", u"Temp", u"Backup", u"Wav", u"Contest", u"Update", u"Network", u"Adif"})
        ensure(QDir().mkpath(fresh + QString::fromUtf16(f)), fresh + QString::fromUtf16(f));
    // What the second radio keeps of its own: its backups and its settings.
    // (Adif, Contest, Log, Network, Temp and Update start empty, as before.)
    note(QStringLiteral("Delete SO2R Files"));
    // Only the existing SO2R folder's Backup tree and TevLog.ini survive into the new build.
    if (QDir(so2r).exists()) {
        if (const QString b = resolvePath(so2r + QStringLiteral("/Backup")); QDir(b).exists())
            copyTree(b, fresh + QStringLiteral("Backup"));
        if (const QString ini = resolvePath(so2r + QStringLiteral("/TevLog.ini")); QFileInfo(ini).isFile())
            copyFile(ini, fresh + QStringLiteral("TevLog.ini"));
    }
    note(QStringLiteral("Copy SO2R Files"));
    for (const char16_t *pattern : kSo2rCopies)
        for (const QString &name : matchingFiles(program, QStringView(pattern)))
            if (name.compare(u"TEVLOG.INI", Qt::CaseInsensitive) != 0)
                copyFile(program + name, fresh + name);
    const QString temp = resolvePath(program + QStringLiteral("Temp")) + u'/';
    for (const QString &name : matchingFiles(temp, u"cty*.*"))
        copyFile(temp + name, fresh + QStringLiteral("Temp/") + name);
    // cty files from the program folder are copied after those from Temp, so on a name clash the
    // program folder's copy ends up in SO2R.new/Temp.
    for (const QString &name : matchingFiles(program, u"cty*.*"))
        copyFile(program + name, fresh + QStringLiteral("Temp/") + name);
    note(QStringLiteral("Setup SO2R Directorys"));
    for (const char16_t *f : {u"Language", u"Wav"})
        if (const QString from = resolvePath(program + QString::fromUtf16(f)); QDir(from).exists())
            copyTree(from, fresh + QString::fromUtf16(f));
    // Copies of Windows programs keep their second-radio names; ours run from
    // this folder with --folder and find it by its name.
    for (const auto &[from, to] : {std::pair{u"sidecar.exe", u"SO2Rsidecar.exe"}, std::pair{u"cwpilot.exe", u"SO2Rcwpilot.exe"}})
        if (QFile::exists(fresh + QString::fromUtf16(from)))
            ensure(QFile::rename(fresh + QString::fromUtf16(from), fresh + QString::fromUtf16(to)), QString::fromUtf16(to));

    note(QStringLiteral("Write TevLog Initialisation"));
    const QString mainIni = resolvePath(program + QStringLiteral("TEVLOG.INI"));
    const QString so2rIni = fresh + QStringLiteral("TevLog.ini");
    for (const IniKey &k : kSo2rKeys)
        Profile::writePath(so2rIni, k.section, k.key, Profile::readPath(mainIni, k.section, k.key, k.fallback));
    // The copy is set up as network station 2, not master, with the program folder as its master
    // path.
    Profile::writePath(so2rIni, u"NETWORK", u"ENABLED", u"1");
    Profile::writePath(so2rIni, u"NETWORK", u"STATIONNUMBER", u"2");
    Profile::writePath(so2rIni, u"NETWORK", u"MASTER", u"0");
    Profile::writePath(so2rIni, u"NETWORK", u"MASTER-PATH", program);
    for (const char16_t *key : {u"SN-EACH-STATION", u"SO2R-ENABLED"})
        Profile::writePath(so2rIni, u"NETWORK", key, Profile::readPath(mainIni, u"NETWORK", key, u"0"));
    Profile::writePath(so2rIni, u"SETUP", u"SAVELOG", u"0");
    // The batched writes are flushed while the file still lies in SO2R.new, before the folder is
    // renamed.
    Profile::flush();

    // The new folder takes the old one's place; only then is the old one removed.
    if (QDir(so2r).exists())
        ensure(QDir().rename(so2r, old), old);
    // If the new folder cannot take the SO2R name, the old folder is renamed back before the error
    // is thrown.
    if (!QDir().rename(fresh, program + QStringLiteral("SO2R"))) {
        QDir().rename(old, so2r);
        ensure(false, program + QStringLiteral("SO2R"));
    }
    // The old installation is deleted only once the new one is in place.
    QDir(old).removeRecursively();
}

} // namespace tev
