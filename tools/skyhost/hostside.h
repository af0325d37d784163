#pragma once
// What the host does around skyrelay, for tests, benchmarks and the demo:
// logs QSOs of its own (a line of the log's columns, numbered
// station * 1000 + count so that stations never share a number) and hands
// each over in a free QSOOUT slot, first part and rest; takes every QSO
// skyrelay left in QSOIN into its log and empties the slot.
#include <QList>
#include <QString>

#include <deque>

namespace tev {
class Profile;
class ProgramFolders;
} // namespace tev

namespace skyhost {

// A QSO line of the host's log: number, call, date, time, band, station
// number in columns 199 to 203, and an optional comment from column 272.
QString qsoLine(int number, const QString &call, int station, const QString &comment = {});

// A port base whose station ports 2 to lastStation are free on this
// computer now (tests and benchmarks run stations beside each other).
int freePortBase(int lastStation);

class HostSide {
public:
    HostSide(const tev::Profile &profile, const tev::ProgramFolders &folders, int station);
    QString logPath() const { return m_logPath; }
    // Writes the log's header and names it in LASTSETUP/LOGFILE (unless it is there).
    void openLog(const QString &base = QStringLiteral("contest"));
    // A QSO of our own: into the log, and handed over as soon as a slot is free.
    QString logQso(const QString &call, const QString &comment = {});
    // One pass: the hand-over of waiting QSOs, the received ones into the log.
    // Returns how many were received.
    int pump();
    qsizetype waitingToHandOver() const { return qsizetype(m_out.size()); }
    const QList<QString> &received() const { return m_received; }
    // The QSO lines of the log now.
    QList<QString> logQsos() const;

private:
    void append(const QString &line);
    const tev::Profile &m_profile;
    const tev::ProgramFolders &m_folders;
    int m_station;
    int m_count = 0;
    QString m_logPath;
    std::deque<QString> m_out;
    QList<QString> m_received;
};

} // namespace skyhost
