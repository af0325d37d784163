#pragma once
// The log synchronisation's reading of the host's log, without sockets.
// The slave names its last QSO from another station by the line's first six
// characters; the master sends every QSO after that line that the slave did
// not log itself, blanks as "_" (the hand-over keys lose blanks at their
// ends), with a progress note at every hundredth QSO before it.
#include <QList>
#include <QString>

namespace tev::skyrelay {

// The QSO lines of a log file's lines (the header and empty lines left out).
QList<QString> qsoLines(const QList<QString> &logLines);
// The station that logged a QSO (columns 199 to 203); 0 when none is there.
int loggingStation(const QString &line);
// The key of the slave's last QSO from another station; empty when it has none.
QString syncKey(const QList<QString> &qsos, int ownStation);

struct SyncItem {
    bool qso;       // a QSO to send (else a progress note)
    QString text;   // the QSO as sent, or the progress note's QSO number
};
// What the master sends slave n for its key. An empty key, or one the
// master's log does not hold, sends every QSO not logged by n: the slave
// drops the ones it has.
QList<SyncItem> syncPlan(const QList<QString> &qsos, const QString &key, int slave);
// The master's QSOs on their way into its log (received, not yet taken by
// its host) that the log does not hold yet, added to a plan for slave n:
// one that reached the master while n was away was forwarded to no one
// there, and the log that was read does not have it.
void addOnTheirWay(QList<SyncItem> &plan, const QList<QString> &qsos, const QList<QString> &onTheirWay, int slave);

} // namespace tev::skyrelay
