#pragma once
// What skyrelay keeps on disk between runs, without sockets.
//
// UploadQueue: the slave's QSOs waiting for the master ("__NETTEMP__.log",
// one QSO text a line, oldest first). A QSO leaves the file only once the
// master acknowledged it, so a lost link, a crash or a restart loses none;
// every change replaces the file whole. No length limit, and an empty line
// does not end the queue.
//
// Delivered: the identities of the QSOs already handed to this station's
// host, so that one arriving a second time (a resend after a lost
// acknowledgement, a synchronisation overlapping a live QSO) is dropped.
// Kept in a file in Temp, one identity appended per QSO, and also filled
// from the host's log.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <unordered_set>

namespace tev::skyrelay {

class UploadQueue {
public:
    explicit UploadQueue(QString path);
    const QString &path() const { return m_path; }
    bool isEmpty() const { return m_lines.isEmpty(); }
    qsizetype size() const { return m_lines.size(); }
    const QString &front() const { return m_lines.front(); }
    // False when the file could not be written (the QSO is then not queued).
    bool append(const QString &text);
    bool popFront();
    void reload();   // the file as it is now

private:
    bool save(const QStringList &lines);
    QString m_path;
    QStringList m_lines;
};

class Delivered {
public:
    explicit Delivered(QString path);
    bool contains(std::uint64_t id) const { return m_ids.contains(id); }
    // Remembered here and in the file.
    void add(std::uint64_t id);
    // Remembered for this run only (read from the host's log).
    void addKnown(std::uint64_t id) { m_ids.insert(id); }
    std::size_t size() const { return m_ids.size(); }

private:
    QString m_path;
    std::unordered_set<std::uint64_t> m_ids;
};

} // namespace tev::skyrelay
