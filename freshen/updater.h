#pragma once
// Freshen — Responsibilities: one update run, as the button starts it:
// fetch "update.txt" and its signature from the product's update server,
// refuse a list whose signature does not hold or that names a file outside
// the program's folders, compare the offered version with the installed
// one (exact text), then either start the new version's setup (after its
// SHA-256 matched) or fetch the listed files, check each, and copy them
// through a temporary file into their folders; UPDATENUMBER is written only
// when all of it went through. Every way out goes through Finish_Run, which
// says what happened, empties the update folder and ends the run.
// Collaborations: HttpDownload, the update list, verify, the product's INI
// file and the language texts, Message_Box.
#include "freshen/updatelist.h"

#include <QObject>
#include <QString>

namespace tev {
class ProgramFolders;
}

namespace tev::freshen {

class HttpDownload;

class Freshen final : public QObject {
    Q_OBJECT
public:
    explicit Freshen(const ProgramFolders &folders, QObject *parent = nullptr);

    QString productName() const { return m_product; }
    QString productIni() const { return m_productIni; }
    QString baseUrl() const { return m_baseUrl; }
    QString updatePath() const { return m_updatePath; }
    bool ended() const { return m_ended; }

    void cmdStart_Click();
    QString Language_Text(int number) const;

Q_SIGNALS:
    void status(const QString &text);
    void progress(qint64 bytes, qint64 announced);
    void finished();   // the run is over: the program ends

private:
    enum class Transfer { Ok, Failed, Stalled };
    // largest: the most bytes the answer may announce (-1: any); sha256:
    // where the body's SHA-256 goes.
    Transfer Http_Download(const QString &address, const QString &localPath, qint64 largest = -1, QByteArray *sha256 = nullptr);
    static constexpr qint64 kLargestList = 1 << 20;
    // A listed file is fetched to Update/ and checked against the list: no
    // larger than it says (a list from before sizes were given: this cap),
    // its SHA-256 taken as it arrives. Failed or refused: nothing is left.
    Transfer fetchChecked(const UpdateList &list, const QString &name, const QString &localPath);
    static constexpr qint64 kLargestUnsizedFile = 256 << 20;
    // Copies Update/NAME into its folder; the destination, or empty (said in a box).
    QString copyIntoPlace(const QString &folderName, const QString &name);
    // An update whose copy pass was ended in the middle (its journal is in
    // Update/) is completed; leftover downloads are removed.
    void finishInterruptedUpdate();
    static inline const QString kJournal = QStringLiteral("journal.txt");
    void New_Version_Step(const UpdateList &list, const Version &installed);
    void Update_Files_Step(const UpdateList &list, const Version &installed);
    void Finish_Run(const QString &text);
    QString read(const QString &key) const;
    void write(const QString &key, const QString &value) const;
    void setStatus(const QString &text);
    // A refusal or failure: shown, and kept in the program's log.
    void refuse(const QString &why);

    const ProgramFolders &m_folders;
    QString m_product, m_productIni, m_updatePath, m_baseUrl;
    bool m_updateAborted = false, m_ended = false, m_started = false;
    QString m_startedSetup;   // left in the update folder: it runs
    int m_stallMs = 28000;
};

} // namespace tev::freshen
