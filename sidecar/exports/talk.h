#pragma once
// The network talk's files: a line sent is a small file in the station's
// own box ("NetTalk_<n>_<opening>_<counter>.mgi": station, text, "XXX"),
// unique across the window's openings; a line received is a ".mgo" file
// the master delivered, shown with the time and its sender.
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace tev::talk {

QString outgoingName(int station, const QDateTime &opened, int counter);
QByteArray outgoingText(int station, const QString &text);
// "hh:mm 3: text" from a received file's lines; nothing when it names no sender.
std::optional<QString> shownLine(const QStringList &lines, const QTime &now);
// The archive's line: the date, ", " and the shown line.
QString archiveLine(const QDate &today, const QString &shown);

} // namespace tev::talk
