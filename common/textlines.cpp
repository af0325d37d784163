/*
 * Splits host text files into lines at LF, drops one CR before each LF, and decodes every line
 * from Windows-1252.
 */
#include "common/textlines.h"

#include "common/cp1252.h"

#include <QFile>

namespace tev {

QList<QByteArrayView> splitLines(const QByteArray &bytes)
{
    QList<QByteArrayView> lines;
    qsizetype start = 0;
    // For example, "a\r\nb\n" gives "a" and "b" with no empty last line; "a\n\nb" gives "a", "",
    // "b"; no bytes give no lines.
    while (start < bytes.size()) {
        qsizetype nl = bytes.indexOf('\n', start);
        if (nl < 0)
            nl = bytes.size();
        // Each view points into bytes, so bytes must outlive the returned list.
        QByteArrayView line(bytes.constData() + start, nl - start);
        if (line.endsWith('\r'))
            line.chop(1);
        lines.append(line);
        start = nl + 1;
    }
    return lines;
}

QList<QString> textLines(const QByteArray &bytes)
{
    QList<QString> lines;
    for (QByteArrayView line : splitLines(bytes))
        lines.append(cp1252Decode(line));
    return lines;
}

// An empty file gives an empty list, while a file that cannot be opened gives nothing.
std::optional<QList<QString>> readTextLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return textLines(file.readAll());
}

} // namespace tev
