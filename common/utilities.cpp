/*
 * Small shared helpers: a wait that keeps events running, file deletion, existence and time
 * queries, an owner-only file write, XML escaping, and parsing numbers and times from text.
 */
#include "common/utilities.h"

#include "common/folders.h"
#include "common/keys/temp.h"
#include "common/profile.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QSaveFile>
#include <QTimer>

#include <sys/stat.h>

namespace tev {

void Wait_Ms(int ms)
{
    if (ms <= 0)
        return;
    QEventLoop loop;
    // The timer quits the local loop; until then, every other event of the thread is handled
    // inside exec().
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

void File_Delete(const QString &path)
{
    QFile file(resolvePath(path));
    // The message names the path as given, not the resolved one.
    if (!file.remove())
        throw AppError(53, QStringLiteral("File not found or not deletable: %1").arg(path));
}

int Folder_Exists(const QString &path)
{
    return QDir(resolvePath(path)).exists() ? 1 : 0;
}

int Windows_Version_Code() { return 0; }

bool writeOwnerOnlyFile(const QString &path, const QByteArray &bytes, QString *why)
{
    QSaveFile f(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so on any
    // failure the old file stays. The permissions are set before the bytes go in.
    if (!f.open(QIODevice::WriteOnly) || !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || f.write(bytes) != bytes.size() || !f.commit()) {
        if (why)
            *why = QStringLiteral("%1 cannot be written: %2").arg(path, f.errorString());
        return false;
    }
    return true;
}

QByteArray xmlText(const QString &text)
{
    QString kept;
    kept.reserve(text.size());
    for (QChar c : text)
        if (c.unicode() >= 0x20 || c == u'\t' || c == u'\n' || c == u'\r')
            kept += c;
    return kept.toHtmlEscaped().toUtf8();
}

long Registry_Delete_Key(QStringView, QStringView) { return 0; }

void Driver_Key_Cleanup(const Profile &profile)
{
    const int code = Windows_Version_Code();
    profile.write(keys::temp::WINDOWS, QString::number(code));
    // Windows_Version_Code is always 0 here, so the registry call always runs and does nothing.
    if (code < 5)
        Registry_Delete_Key(u"HKEY_LOCAL_MACHINE", u"System\\CurrentControlSet\\Services\\TevLPT");
}

qint64 fileModificationTime(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    // For example, 2 seconds and 5 nanoseconds give 2000000005.
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

double textNumber(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    const qsizetype start = i;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (text[i] == u'.' && !point)
            point = true;
        else if (text[i] < u'0' || text[i] > u'9')
            break;
    }
    bool ok = false;
    const double v = text.sliced(start, i - start).toDouble(&ok);
    return ok ? v : 0.0;
}

std::optional<int> minuteOfDay(QStringView hhmm)
{
    const QStringView t = hhmm.trimmed();
    const qsizetype colon = t.indexOf(u':');
    auto number = [](QStringView d) -> int {
        if (d.isEmpty() || d.size() > 2)
            return -1;
        int n = 0;
        for (QChar c : d) {
            if (c < u'0' || c > u'9')
                return -1;
            n = n * 10 + (c.unicode() - u'0');
        }
        return n;
    };
    if (colon < 0)
        return std::nullopt;
    // "7:05" and "7:5" both give 425. "24:00", "0705" and "7:05:00" give no time; the last fails
    // because "05:00" is longer than two digits.
    const int hour = number(t.first(colon)), minute = number(t.sliced(colon + 1));
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return std::nullopt;
    return hour * 60 + minute;
}

} // namespace tev
