/*
 * Turns the host's log into what a log synchronisation sends: syncKey names the slave's newest QSO
 * from another station, syncPlan lists the QSOs after that line and progress notes before it, and
 * addOnTheirWay appends QSOs that are not in the log yet.
 */
#include "skyrelay/logsync.h"

#include "common/logfile.h"
#include "skyrelay/protocol.h"

#include <unordered_set>

namespace tev::skyrelay {

namespace {

constexpr int kKeyLength = 6;

// Blanks become "_" so trailing blanks survive the hand-over keys; qsoIdentity reads "_" as a
// blank, so both forms share one identity.
QString sent(QString line)
{
    line.replace(u' ', u'_');
    return line;
}

} // namespace

QList<QString> qsoLines(const QList<QString> &logLines)
{
    QList<QString> out;
    out.reserve(logLines.size());
    for (qsizetype i = kLogHeaderLines; i < logLines.size(); ++i)
        if (!logLines[i].trimmed().isEmpty())
            out.append(logLines[i]);
    return out;
}

// toInt yields 0 for an empty or non-numeric field.
int loggingStation(const QString &line) { return logField(line, LogField::StationNumber).trimmed().toInt(); }

QString syncKey(const QList<QString> &qsos, int ownStation)
{
    for (qsizetype i = qsos.size() - 1; i >= 0; --i)
        if (loggingStation(qsos[i]) != ownStation)
            return qsos[i].left(kKeyLength);
    return {};
}

QList<SyncItem> syncPlan(const QList<QString> &qsos, const QString &key, int slave)
{
    qsizetype start = 0;
    if (!key.isEmpty()) {
        // The first line of that key: should numbers repeat, more is sent, never less.
        for (qsizetype i = 0; i < qsos.size(); ++i)
            if (qsos[i].left(kKeyLength) == key) {
                start = i + 1;
                break;
            }
    }
    QList<SyncItem> plan;
    // A line whose QSO number ends in "00" (e.g. "00300") adds a progress note with that number.
    for (qsizetype i = 0; i < start; ++i)
        if (qsos[i].mid(3, 2) == u"00")
            plan.append({false, qsos[i].left(5)});
    for (qsizetype i = start; i < qsos.size(); ++i)
        if (loggingStation(qsos[i]) != slave)
            plan.append({true, sent(qsos[i])});
    return plan;
}

void addOnTheirWay(QList<SyncItem> &plan, const QList<QString> &qsos, const QList<QString> &onTheirWay, int slave)
{
    std::unordered_set<std::uint64_t> known;
    for (const QString &q : qsos)
        known.insert(qsoIdentity(q));
    for (const QString &text : onTheirWay) {
        QString line = text;
        line.replace(u'_', u' ');
        // insert().second is false for an identity already in the log or added earlier, so each
        // QSO goes in once.
        if (loggingStation(line) != slave && known.insert(qsoIdentity(text)).second)
            plan.append({true, sent(text)});
    }
}

} // namespace tev::skyrelay
