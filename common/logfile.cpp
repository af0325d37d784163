/*
 * Derives the log's base name and cuts single fields out of fixed-width QSO lines, using the
 * column table declared with them.
 */
#include "common/logfile.h"

#include "common/folders.h"

namespace tev {

QString LogBase(QStringView logFile)
{
    if (!isBareFileName(logFile))
        return {};
    // Only a lowercase ".log" is removed: "test.log" gives "test", while "Test.LOG" stays whole.
    return logFile.endsWith(u".log") ? logFile.chopped(4).toString() : logFile.toString();
}

QString logField(QStringView line, LogField field)
{
    const LogColumn &c = kLogColumns[std::size_t(field)];
    const qsizetype start = c.firstColumn - 1;
    if (start >= line.size())
        return {};
    QStringView v = line.sliced(start, std::min<qsizetype>(c.width, line.size() - start));
    while (!v.isEmpty() && v.front() == u' ')
        v = v.sliced(1);
    QString text = v.toString();
    if (field == LogField::Frequency) {
        // Two checks drop a one- or two-digit fraction. "14025.5" loses ".5" at the first check;
        // "14025.50" passes the first and loses ".50" at the second.
        if (text.size() >= 2 && text[text.size() - 2] == u'.')
            text.chop(2);
        if (text.size() >= 3 && text[text.size() - 3] == u'.')
            text.chop(3);
    } else if (field == LogField::Mode) {
        const QString mode = text.trimmed();
        if (mode == u"LSB" || mode == u"USB")
            text = QStringLiteral("SSB");
    }
    return text;
}

bool logLineDeleted(QStringView line) { return line.contains(u"*DELETED*"); }

} // namespace tev
