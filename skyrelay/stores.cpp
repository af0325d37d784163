#include "skyrelay/stores.h"

#include "common/cp1252.h"
#include "common/textlines.h"

#include <QFile>
#include <QSaveFile>
#include <QtEndian>

namespace tev::skyrelay {

UploadQueue::UploadQueue(QString path) : m_path(std::move(path)) { reload(); }

void UploadQueue::reload()
{
    m_lines.clear();
    const auto lines = readTextLines(m_path);
    if (!lines)
        return;
    for (const QString &line : *lines)
        if (!line.trimmed().isEmpty())   // an empty line is no QSO, and no end of the queue
            m_lines.append(line);
}

bool UploadQueue::save(const QStringList &lines)
{
    if (lines.isEmpty())
        return !QFile::exists(m_path) || QFile::remove(m_path);
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += cp1252Encode(line) + "\r\n";
    QSaveFile f(m_path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit();
}

bool UploadQueue::append(const QString &text)
{
    QStringList next = m_lines;
    next.append(text);
    if (!save(next))
        return false;
    m_lines = std::move(next);
    return true;
}

bool UploadQueue::popFront()
{
    if (m_lines.isEmpty())
        return true;
    QStringList next = m_lines.mid(1);
    if (!save(next))
        return false;
    m_lines = std::move(next);
    return true;
}

Delivered::Delivered(QString path) : m_path(std::move(path))
{
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = f.readAll();
    // Eight bytes an identity; a torn last one (a crash while appending) is left out.
    for (qsizetype i = 0; i + 8 <= bytes.size(); i += 8)
        m_ids.insert(qFromBigEndian<quint64>(bytes.constData() + i));
}

void Delivered::add(std::uint64_t id)
{
    if (!m_ids.insert(id).second)
        return;
    QFile f(m_path);
    if (!f.open(QIODevice::Append))
        return;
    // Keep the file in whole records even after a torn write.
    if (const qint64 torn = f.size() % 8; torn != 0)
        f.resize(f.size() - torn);
    char record[8];
    qToBigEndian(quint64(id), record);
    f.write(record, 8);
}

} // namespace tev::skyrelay
