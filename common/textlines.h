#pragma once
// Text files of the host: lines ended by CR LF (or LF alone), Windows-1252.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

namespace tev {

// The lines without their ends; a last line without an end counts.
QList<QByteArrayView> splitLines(const QByteArray &bytes);

// The decoded lines of a file's bytes.
QList<QString> textLines(const QByteArray &bytes);

// The decoded lines of a file, or nothing when it cannot be read.
std::optional<QList<QString>> readTextLines(const QString &path);

} // namespace tev
