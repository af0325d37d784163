/*
 * Defines the subsystem logging categories and a message handler that sends warnings and worse to
 * a size-capped file. Each such line is stamped in UTC and prefixed with its category. Every
 * message is still passed on to whatever handler was installed before. keepProgramLog sets up the
 * shared ProgramLog under its mutex and then installs the handler. The handler formats the line
 * outside the lock and writes it inside.
 */
#include "common/logging.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>

#include <cstdio>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

namespace tev {

Q_LOGGING_CATEGORY(lcProfile, "tev.profile", QtWarningMsg)
Q_LOGGING_CATEGORY(lcPlatform, "tev.platform", QtWarningMsg)
Q_LOGGING_CATEGORY(lcTrx, "tev.trx", QtWarningMsg)
Q_LOGGING_CATEGORY(lcCluster, "tev.cluster", QtWarningMsg)
Q_LOGGING_CATEGORY(lcSpots, "tev.spots", QtWarningMsg)
Q_LOGGING_CATEGORY(lcWindows, "tev.windows", QtWarningMsg)
Q_LOGGING_CATEGORY(lcNet, "tev.net", QtWarningMsg)
Q_LOGGING_CATEGORY(lcKeyer, "tev.keyer", QtWarningMsg)
Q_LOGGING_CATEGORY(lcLanyard, "tev.lanyard", QtWarningMsg)
Q_LOGGING_CATEGORY(lcFreshen, "tev.freshen", QtWarningMsg)

namespace {

struct ProgramLog {
    std::mutex mutex;
    QByteArray path;
    int fd = -1;
    qint64 limit = 0;
    QtMessageHandler previous = nullptr;

    // Never through a link planted where the log goes.
    void open() { fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644); }
    void write(const QByteArray &line)
    {
        if (fd < 0)
            return;
        // The size check runs before every write, so the file stays under limit unless one line
        // alone exceeds it. Each rotation replaces path.1, so at most two files exist.
        if (::lseek(fd, 0, SEEK_END) + line.size() > limit) {   // the older half of the trail moves aside
            ::close(fd);
            std::rename(path.constData(), (path + ".1").constData());
            open();
            if (fd < 0)
                return;
        }
        // A full disk loses the line, nothing else.
        [[maybe_unused]] const auto n = ::write(fd, line.constData(), size_t(line.size()));
    }
};

ProgramLog &programLog()
{
    // A function-local static, so the single log is built on first use.
    static ProgramLog log;
    return log;
}

void toProgramLog(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    ProgramLog &log = programLog();
    if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg) {
        QByteArray line = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss'Z' ")).toUtf8();
        // Messages from the "default" category carry no prefix; others get "name: " after the
        // time.
        if (context.category && qstrcmp(context.category, "default") != 0)
            line += QByteArray(context.category) + ": ";
        line += text.toUtf8() + '\n';
        std::lock_guard lock(log.mutex);
        log.write(line);
    }
    // Messages of every type, including those below warning, still reach the earlier handler.
    if (log.previous)
        log.previous(type, context, text);
}

} // namespace

void keepProgramLog(const QString &path, qint64 limit)
{
    ProgramLog &log = programLog();
    {
        std::lock_guard lock(log.mutex);
        if (log.fd >= 0)
            ::close(log.fd);
        // fd is reset before the path changes, so an empty path leaves later writes as no-ops.
        log.fd = -1;
        log.path = QFile::encodeName(path);
        log.limit = limit;
        if (!path.isEmpty())
            log.open();
    }
    const QtMessageHandler before = qInstallMessageHandler(toProgramLog);
    // A second call gets back toProgramLog itself. Storing that as previous would make the handler
    // call itself without end, so the earlier handler is kept.
    if (before != toProgramLog)
        log.previous = before;
}

} // namespace tev
