/*
 * Runs one update from its start to its end. cmdStart_Click first completes or clears what an
 * interrupted run left, then downloads the signed list and checks it. It hands the list to
 * New_Version_Step, which fetches and starts a setup when major or minor differ, and to
 * Update_Files_Step, which downloads every listed file and then copies them when the update number
 * differs. Each step can end the run through Finish_Run, which sets m_ended, so cmdStart_Click
 * checks that flag after each step. Failures set m_updateAborted, which makes Finish_Run show the
 * failure texts. The journal in Update/ links one run's copy pass to the next run's
 * finishInterruptedUpdate.
 */
#include "freshen/updater.h"

#include "common/errors.h"
#include "common/folders.h"
#include "common/logging.h"
#include "common/messagebox.h"
#include "common/profile.h"
#include "freshen/http.h"
#include "freshen/verify.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QTimer>

#ifndef FRESHEN_TEVLOG_URL
#define FRESHEN_TEVLOG_URL "http://update.tevlog.invalid/files/"
#endif
#ifndef FRESHEN_TEVRTTY_URL
#define FRESHEN_TEVRTTY_URL "http://update.tevrtty.invalid/files/"
#endif

namespace tev::freshen {

namespace {

// Built-in texts, indexed by the text number minus 1000: Language_Text(1009) gives the last entry,
// the timeout text.
const char16_t *const kTexts[] = {
    u"File transmission failed!",  u"No update processed!",  u"not available",
    u"is already up to date!",     u"No update available!",  u"Load new Version",
    u"This may take some minutes!", u"Do you want to install the new Version", u"Update successful!",
    u"Timeout for Internet Data transfer!",
};

QString productOf(const QString &ini)
{
    // Upper-cased, so the comparisons with "TEST" and "TEVRTTY" ignore the case used in the INI
    // file.
    return Profile::readPath(ini, u"GENERAL", u"PROGRAM", u"TEST").toUpper();
}

void pause(int ms)
{
    // A nested event loop rather than a sleep: signals and the user interface keep being processed
    // during the wait.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

Freshen::Freshen(const ProgramFolders &folders, QObject *parent) : QObject(parent), m_folders(folders)
{
    // TEVLOG.INI is asked first; TEVRTTY.INI decides only when the first answer is the default
    // "TEST".
    m_product = productOf(resolvePath(folders.ProgramPath + QStringLiteral("TEVLOG.INI")));
    if (m_product == u"TEST")
        m_product = productOf(resolvePath(folders.ProgramPath + QStringLiteral("TEVRTTY.INI")));
    // The name becomes a file name: one from a shared INI file may not point elsewhere.
    if (!isBareFileName(m_product) || m_product.contains(u".."))
        m_product = QStringLiteral("TEVLOG");
    m_productIni = resolvePath(folders.ProgramPath + m_product + QStringLiteral(".INI"));
    m_updatePath = folders.ProgramPath + QStringLiteral("Update/");
    // Only the exact name TEVRTTY selects its own server; every other product name uses the TEVLOG
    // address.
    m_baseUrl = m_product == u"TEVRTTY" ? QStringLiteral(FRESHEN_TEVRTTY_URL) : QStringLiteral(FRESHEN_TEVLOG_URL);
    // A test server only; nothing in the INI files can move the updater elsewhere.
    if (const QString test = qEnvironmentVariable("TEVLOG_UPDATE_URL"); !test.isEmpty())
        m_baseUrl = test;
    // Zero, negative or unparsable values keep the 28000 ms default.
    if (const int stall = qEnvironmentVariableIntValue("TEVLOG_UPDATE_STALL_MS"); stall > 0)
        m_stallMs = stall;
}

// Missing keys read as "0", so an installation without version keys compares as 0, 0, 0.
QString Freshen::read(const QString &key) const { return Profile::readPath(m_productIni, u"GENERAL", key, u"0"); }

void Freshen::write(const QString &key, const QString &value) const
{
    Profile::writePath(m_productIni, u"GENERAL", key, value);
    Profile::flush();
}

QString Freshen::Language_Text(int number) const
{
    // number must lie in 1000..1009, because it indexes kTexts without a check. The built-in text
    // is the result both when the language file is refused and when that file lacks the number.
    const QString fallback = QString::fromUtf16(kTexts[number - 1000]);
    const QString file = Profile::readPath(m_productIni, u"GENERAL", u"LANGUAGE", u"english3.lan");
    // A name that is not bare could reach outside the language folder, so it falls back to the
    // built-in text.
    if (!isBareFileName(file))
        return fallback;
    return Profile::readPath(resolvePath(m_folders.LanguagePath + file), u"TEXT", QString::number(number), fallback);
}

void Freshen::setStatus(const QString &text) { Q_EMIT status(text); }

void Freshen::refuse(const QString &why)
{
    qCWarning(lcFreshen).noquote() << why;
    setStatus(why);
}

Freshen::Transfer Freshen::Http_Download(const QString &address, const QString &localPath, qint64 largest, QByteArray *sha256)
{
    HttpDownload d;
    d.setStallLimit(m_stallMs);
    d.setLargest(largest);
    connect(&d, &HttpDownload::progress, this, &Freshen::progress);
    // Any result other than Done or Stalled is a failure and is logged with the download's reason.
    // A stall is not logged here; callers turn it into the timeout text.
    switch (d.run(address, localPath)) {
    case HttpDownload::Result::Done:
        if (sha256)
            *sha256 = d.sha256();
        return Transfer::Ok;
    case HttpDownload::Result::Stalled:
        return Transfer::Stalled;
    default:
        refuse(QStringLiteral("%1: %2").arg(address, d.why()));
        return Transfer::Failed;
    }
}

Freshen::Transfer Freshen::fetchChecked(const UpdateList &list, const QString &name, const QString &localPath)
{
    // A file without a sha256 line in the list is never downloaded.
    const std::optional<FileCheck> check = list.checkOf(name);
    if (!check) {
        refuse(QStringLiteral("%1: the list gives no SHA-256 for it").arg(name));
        return Transfer::Failed;
    }
    QByteArray sha256;
    // The size cap is the listed size when the line gives one, otherwise kLargestUnsizedFile (256
    // MiB).
    const Transfer t = Http_Download(m_baseUrl + name, localPath, check->size >= 0 ? check->size : kLargestUnsizedFile, &sha256);
    // The hash is compared only for a finished download; a mismatching file is deleted at once.
    if (t == Transfer::Ok && sha256 != check->sha256) {
        refuse(QStringLiteral("%1: its SHA-256 is not the list's").arg(name));
        QFile::remove(localPath);
        return Transfer::Failed;
    }
    return t;
}

void Freshen::cmdStart_Click()
{
    // std::exchange returns the old flag, so a second click, during or after a run, does nothing.
    if (std::exchange(m_started, true))
        return;
    // The folder must exist before the journal is looked for and the list is saved into it.
    QDir().mkpath(m_updatePath);
    // Runs before anything is fetched, and it also empties Update/ (unless a journal cannot yet be
    // completed), so the downloads start from clean files.
    finishInterruptedUpdate();
    const QString listPath = m_updatePath + QStringLiteral("update.txt");
    setStatus(QStringLiteral("Load Updatelist: ") + m_baseUrl + QStringLiteral("update.txt"));
    // The list and its signature are small: a server that announces more
    // is refused before it fills memory or the disk.
    Transfer t = Http_Download(m_baseUrl + QStringLiteral("update.txt"), listPath, kLargestList);
    // The signature is fetched only once the list has arrived. A stall on either download ends
    // with the timeout text, and a failure ends with the abort texts.
    if (t == Transfer::Ok)
        t = Http_Download(m_baseUrl + QStringLiteral("update.txt.sig"), listPath + QStringLiteral(".sig"), kLargestList);
    if (t == Transfer::Stalled)
        return Finish_Run(Language_Text(1009));
    if (t == Transfer::Failed) {
        m_updateAborted = true;
        return Finish_Run({});
    }
    setStatus(QStringLiteral("Searching for Updates in update.txt"));
    const Version installed{read(QStringLiteral("MAJORVERSION")), read(QStringLiteral("MINORVERSION")),
                            read(QStringLiteral("UPDATENUMBER"))};
    QFile listFile(listPath), signatureFile(listPath + QStringLiteral(".sig"));
    // Text 1002 gives "update.txt not available".
    if (!listFile.open(QIODevice::ReadOnly) || !signatureFile.open(QIODevice::ReadOnly))
        return Finish_Run(QStringLiteral("update.txt ") + Language_Text(1002));
    const QByteArray listBytes = listFile.readAll();
    // Nothing of a list the publisher did not sign is believed.
    if (!signatureHolds(listBytes, signatureFile.readAll(), publicKey())) {
        refuse(QStringLiteral("update.txt: the signature does not hold"));
        m_updateAborted = true;
        return Finish_Run({});
    }
    const UpdateList list = parseUpdateList(listBytes);
    // One refused copy name rejects the whole list, not only its slot. Only major and minor are
    // checked, as they are the parts that enter the setup's file name.
    if (!list.refusedNames.isEmpty() || !safeNamePart(list.offered.major) || !safeNamePart(list.offered.minor)) {
        refuse(QStringLiteral("update.txt names a file outside the program's folders"));
        m_updateAborted = true;
        return Finish_Run({});
    }
    // Compared as text, so "01" and "1" are not the same. olderThan then finds neither older, and
    // the run goes on.
    if (list.offered == installed)
        return Finish_Run(m_product + u' ' + Language_Text(1003) + u'\r' + Language_Text(1004));
    // A list signed for an older version (kept by a server, or sent again by
    // someone who kept it) would take the installation back: refused.
    if (olderThan(list.offered, installed)) {
        // An offer with a part that is not a number is never older, so it is not refused here.
        refuse(QStringLiteral("update.txt offers %1.%2 update %3, older than what is installed")
                      .arg(list.offered.major, list.offered.minor, list.offered.updateNumber));
        m_updateAborted = true;
        return Finish_Run({});
    }
    // New_Version_Step ends the run whenever major or minor differ. Only when they match does
    // Update_Files_Step get its turn.
    New_Version_Step(list, installed);
    if (m_ended)
        return;
    Update_Files_Step(list, installed);
    if (m_ended)
        return;
    // Shown whenever the files step returned without ending the run, before any box from
    // Finish_Run.
    if (!list.closingText.isEmpty())
        Message_Box(list.closingText, m_product);
    Finish_Run({});
}

void Freshen::New_Version_Step(const UpdateList &list, const Version &installed)
{
    const Version &v = list.offered;
    // Same major and minor: no setup is fetched, and a change of update number is left to
    // Update_Files_Step.
    if (v.major == installed.major && v.minor == installed.minor)
        return;
    const QString version = m_product + u' ' + v.major + u'.' + v.minor + u'\r' + Language_Text(1006);
    setStatus(Language_Text(1005) + u' ' + version);
    BoxRequest ask;
    ask.text = Language_Text(1007) + u' ' + version;
    ask.title = QStringLiteral("Load Setup.exe?");
    ask.buttons = BoxButtons::YesNo;
    ask.defaultAnswer = BoxAnswer::No;
    ask.icon = BoxIcon::Question;
    // Declining ends the run with no box, no files step and no abort.
    if (Message_Box(ask) != BoxAnswer::Yes)
        return Finish_Run({});
    // For an offer of 5.2, the setup is saved as TevLogSetup5_2.exe in Update/.
    const QString local = m_updatePath + QStringLiteral("TevLogSetup") + v.major + u'_' + v.minor + QStringLiteral(".exe");
    const Transfer t = fetchChecked(list, QStringLiteral("setup.exe"), local);
    if (t == Transfer::Stalled)
        return Finish_Run(Language_Text(1009));
    if (t != Transfer::Ok) {
        m_updateAborted = true;
        return Finish_Run({});
    }
    // Reset to 0 once the setup has been downloaded and verified, whether or not it then starts.
    write(QStringLiteral("UPDATENUMBER"), QStringLiteral("0"));
    QFile::setPermissions(local, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Only a setup that did start is remembered, and that keeps Finish_Run from deleting it while
    // it runs.
    if (QProcess::startDetached(local, {}, m_folders.ProgramPath))
        m_startedSetup = local;
    Finish_Run({});
}

void Freshen::Update_Files_Step(const UpdateList &list, const Version &installed)
{
    // Equal update numbers, compared as text: nothing to copy.
    if (list.offered.updateNumber == installed.updateNumber)
        return;
    // One error box for each copy line beyond the 50 slots, all shown before any download.
    for (int i = 0; i < list.droppedCopies; ++i)
        Message_Box(errorText(ErrorStyle::Long, 9, u"Subscript out of range", u"Form_Load", Where::form(QStringLiteral("TevdigiSetup")),
                              sourceLine(std::source_location::current())));
    // Download pass: each file checked against the list's SHA-256 at once.
    for (int n = 1; n <= list.slots.size(); ++n) {
        const CopySlot &slot = list.slots[n - 1];
        if (slot.name.isEmpty())
            continue;
        const QString local = m_updatePath + slot.name;
        const Transfer t = fetchChecked(list, slot.name, local);
        if (t == Transfer::Stalled)
            return Finish_Run(Language_Text(1009));
        // n is the slot's position in the list, empty slots included, so the numbers shown can
        // skip.
        setStatus(QStringLiteral("File:  %1\rLoad:  %2\rWrite: %3").arg(n).arg(m_baseUrl + slot.name, local));
        // A failed file does not stop this pass; the remaining files are still fetched, but any
        // failure skips the whole copy pass.
        if (t != Transfer::Ok)
            m_updateAborted = true;
    }
    if (m_updateAborted)
        return;
    // Copy pass: through a temporary file beside the destination, renamed
    // over it. A journal first: a run ended in the middle (SIGTERM, a power
    // cut) is completed by the next one before anything else.
    QByteArray journal = "updatenumber=" + list.offered.updateNumber.toUtf8() + "\n";
    // Journal format: "updatenumber=N", then one "folder|name" line per file, such as
    // "Language/|german.lan". finishInterruptedUpdate reads exactly this format.
    for (const CopySlot &slot : list.slots)
        if (!slot.name.isEmpty())
            journal += slot.folder.toUtf8() + '|' + slot.name.toUtf8() + '\n';
    // QSaveFile writes the journal whole or not at all; without a committed journal the copy pass
    // does not start.
    QSaveFile journalFile(m_updatePath + kJournal);
    if (!journalFile.open(QIODevice::WriteOnly) || journalFile.write(journal) != journal.size() || !journalFile.commit()) {
        m_updateAborted = true;
        return;
    }
    QString report;
    for (int n = 1; n <= list.slots.size(); ++n) {
        const CopySlot &slot = list.slots[n - 1];
        if (slot.name.isEmpty())
            continue;
        const QString local = m_updatePath + slot.name;
        const QString destination = copyIntoPlace(slot.folder, slot.name);
        // Files already copied stay in place, and neither the report nor UPDATENUMBER is written.
        if (destination.isEmpty()) {
            m_updateAborted = true;
            return;   // no report, no update number
        }
        setStatus(QStringLiteral("Copy:  %1\rFrom:  %2\rTo:    %3").arg(n).arg(local, destination));
        // Each copy is followed by 300 ms of the event loop, so every status line stays visible
        // for that long.
        pause(300);
        report += slot.name + u'\r';
    }
    setStatus(QStringLiteral("Update finished!"));
    if (!report.isEmpty()) {
        BoxRequest r;
        r.text = Language_Text(1008) + QString(22, u' ') + QStringLiteral("\rUpdated:\r\r") + report;
        r.title = m_product + QStringLiteral(" Update");
        r.icon = BoxIcon::Information;
        Message_Box(r);
    }
    // Written only after every copy succeeded, and the journal is removed afterwards. A run cut
    // off between the two makes the next run repeat the copies and write the same number.
    write(QStringLiteral("UPDATENUMBER"), list.offered.updateNumber);
    QFile::remove(m_updatePath + kJournal);
}

QString Freshen::copyIntoPlace(const QString &folderName, const QString &name)
{
    const QString local = m_updatePath + name;
    const QString folder = resolvePath(m_folders.ProgramPath + folderName);
    const QString destination = QDir(folder).filePath(name);
    QFile source(local);
    // Created before canonicalFilePath is taken, because that is empty for a path that does not
    // exist.
    QDir().mkpath(folder);
    // The file itself is replaced, never what a link there points to (the
    // program folder may be the station network's share), and a folder
    // on the way that leads out of the program folder is refused.
    const QString home = QFileInfo(m_folders.ProgramPath).canonicalFilePath(), into = QFileInfo(folder).canonicalFilePath();
    // The real folder must be the program folder or lie below it. Comparing with home + '/' keeps
    // a sibling such as /opt/tevlog2 from passing for /opt/tevlog.
    const bool inside = !home.isEmpty() && (into == home || into.startsWith(home + u'/'));
    // A link at the destination is removed first, so the saved file takes the link's place and
    // whatever it pointed to is left as it was.
    if (inside && QFileInfo(destination).isSymLink())
        QFile::remove(destination);
    QSaveFile target(destination);
    // The temporary file replaces the destination only on commit. A refused folder, a short write
    // or a failed commit leaves the old file untouched and shows error 75.
    if (!inside || !source.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly)
        || target.write(source.readAll()) != source.size() || !target.commit()) {
        Message_Box(errorText(ErrorStyle::Long, 75, QStringLiteral("Path/File access error: %1").arg(destination), u"Form_Load",
                              Where::form(QStringLiteral("TevdigiSetup")), sourceLine(std::source_location::current())));
        return {};
    }
    return destination;
}

void Freshen::finishInterruptedUpdate()
{
    QFile journal(m_updatePath + kJournal);
    const QDir folder(m_updatePath);
    // With no journal, only the cleanup below runs.
    if (journal.open(QIODevice::ReadOnly)) {
        // The files were all checked before the journal was written.
        const QList<QByteArray> lines = journal.readAll().split('\n');
        journal.close();
        // The number is the text after the first '=' of the journal's first line.
        const QString number = QString::fromUtf8(lines.value(0)).section(u'=', 1);
        bool whole = lines.value(0).startsWith("updatenumber=");
        // Stops at the first entry that cannot be completed. Empty lines, such as the one after
        // the final newline, are skipped.
        for (qsizetype i = 1; i < lines.size() && whole; ++i) {
            const QString entry = QString::fromUtf8(lines[i]);
            const QString folderName = entry.section(u'|', 0, 0), name = entry.section(u'|', 1);
            if (name.isEmpty())
                continue;
            // A name whose file is gone from Update/ is taken as done and not copied. The folder
            // part is not checked here; copyIntoPlace's own inside test applies to it.
            whole = isBareFileName(name) && !name.contains(u"..") && (!QFile::exists(m_updatePath + name)
                                                                      || !copyIntoPlace(folderName, name).isEmpty());
        }
        // Returns before the cleanup, so the journal and the downloads stay for a later run.
        if (!whole)
            return;   // left for a run that can complete it
        write(QStringLiteral("UPDATENUMBER"), number);
        setStatus(QStringLiteral("An update ended in the middle was completed: update number %1").arg(number));
    }
    // What is left is a download of a run that did not end: gone.
    for (const QString &f : folder.entryList(QDir::Files | QDir::Hidden))
        QFile::remove(folder.filePath(f));
}

void Freshen::Finish_Run(const QString &text)
{
    // Only the first call acts; later calls, such as cmdStart_Click's final call after a step has
    // ended the run, do nothing.
    if (std::exchange(m_ended, true))
        return;
    // An abort outranks any text that was passed in.
    if (m_updateAborted) {
        BoxRequest r;
        r.text = Language_Text(1000) + u'\r' + Language_Text(1001);
        r.title = m_product + QStringLiteral(" Update");
        r.icon = BoxIcon::Warning;
        Message_Box(r);
    } else if (!text.isEmpty()) {
        Message_Box(text, m_product);
    }
    // Everything in Update/ is removed, including the list, the signature and the journal, except
    // a setup that was started.
    const QDir folder(m_updatePath);
    for (const QString &f : folder.entryList(QDir::Files | QDir::Hidden))
        if (folder.filePath(f) != m_startedSetup)
            QFile::remove(folder.filePath(f));
    Q_EMIT finished();
}

} // namespace tev::freshen
