/*
 * Builds and reads the network talk's message files: an outgoing file's name and its content,
 * which is the station number, the text and an "XXX" end line, all in CRLF lines. It also turns a
 * received file's first two lines into the line shown and archived.
 */
#include "sidecar/exports/talk.h"

#include "common/cp1252.h"

namespace tev::talk {

QString outgoingName(int station, const QDateTime &opened, int counter)
{
    // The opening time runs down to milliseconds (17 digits), so names stay unique across openings
    // of the window.
    return QStringLiteral("NetTalk_%1_%2_%3.mgi").arg(station).arg(opened.toString(QStringLiteral("yyyyMMddHHmmsszzz"))).arg(counter);
}

QByteArray outgoingText(int station, const QString &text)
{
    QString line = text;
    line.replace(u'\r', u' ').replace(u'\n', u' ');   // one line of the file
    return QByteArray::number(station) + "\r\n" + cp1252Encode(line) + "\r\nXXX\r\n";
}

std::optional<QString> shownLine(const QStringList &lines, const QTime &now)
{
    // Fewer than two lines, or a blank sender line, gives nothing to show.
    if (lines.size() < 2 || lines[0].trimmed().isEmpty())
        return std::nullopt;
    return now.toString(QStringLiteral("HH:mm")) + u' ' + lines[0].trimmed() + QStringLiteral(": ") + lines[1].trimmed();
}

QString archiveLine(const QDate &today, const QString &shown)
{
    return today.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(", ") + shown;
}

} // namespace tev::talk
