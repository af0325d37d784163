/*
 * Serves the RealtimeKit1 D-Bus interface: the read-only properties report the limits given at
 * construction, and both slots lead to make, which checks the priority, the thread's process and
 * the process's hard RLIMIT_RTTIME before asking the kernel for round-robin scheduling. Each
 * outcome is printed, and a refusal also becomes an AccessDenied error reply.
 */
#pragma once
// The RealtimeKit stand-in's service object (see main.cpp).
#include "tools/common/cli.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusError>
#include <QFile>
#include <QObject>

#include <cerrno>
#include <cstring>
#include <sched.h>

#ifndef SCHED_RESET_ON_FORK
#define SCHED_RESET_ON_FORK 0x40000000
#endif

namespace rtkitsim {

// The hard RLIMIT_RTTIME of a process, from its limits file; -1 when unlimited or unknown.
inline qlonglong rtTimeHardLimit(uint pid)
{
    QFile limits(QStringLiteral("/proc/%1/limits").arg(pid));
    if (!limits.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : limits.readAll().split('\n')) {
        if (!line.startsWith("Max realtime timeout"))
            continue;
        // Without its 20-character label the row holds soft limit, hard limit and unit, so field 1
        // is the hard limit; "unlimited" does not parse and yields -1.
        const QList<QByteArray> f = line.mid(20).simplified().split(' ');
        bool ok = false;
        const qlonglong hard = f.value(1).toLongLong(&ok);
        return ok ? hard : -1;
    }
    return -1;
}

class RealtimeKit final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.RealtimeKit1")
    Q_PROPERTY(int MaxRealtimePriority READ maxRealtimePriority)
    Q_PROPERTY(int MinNiceLevel READ minNiceLevel)
    Q_PROPERTY(qlonglong RTTimeUSecMax READ rtTimeUSecMax)
public:
    RealtimeKit(int maxPriority, qlonglong rtTimeMax) : m_maxPriority(maxPriority), m_rtTimeMax(rtTimeMax) {}
    int maxRealtimePriority() const { return m_maxPriority; }
    int minNiceLevel() const { return -15; }
    qlonglong rtTimeUSecMax() const { return m_rtTimeMax; }

public Q_SLOTS:
    void MakeThreadRealtime(qulonglong thread, uint priority)
    {
        // The caller's process is whichever process owns the message's sender name, as the bus
        // daemon reports it.
        const uint pid = connection().interface()->servicePid(message().service()).value();
        make(pid, thread, priority);
    }
    void MakeThreadRealtimeWithPID(qulonglong process, qulonglong thread, uint priority)
    {
        make(uint(process), thread, priority);
    }

private:
    void refuse(const QString &why)
    {
        say(QStringLiteral("refused %1").arg(why));
        // Inside a slot called over D-Bus this makes the call fail at the caller with
        // AccessDenied.
        sendErrorReply(QDBusError::AccessDenied, why);
    }
    void make(uint pid, qulonglong thread, uint priority)
    {
        // Priority 0 is refused as well, so only 1 up to m_maxPriority passes.
        if (priority < 1 || int(priority) > m_maxPriority)
            return refuse(QStringLiteral("priority %1: at most %2").arg(priority).arg(m_maxPriority));
        // A thread id appears under /proc/PID/task only when it belongs to that process.
        if (!QFile::exists(QStringLiteral("/proc/%1/task/%2").arg(pid).arg(thread)))
            return refuse(QStringLiteral("thread %1: not of process %2").arg(thread).arg(pid));
        const qlonglong limit = rtTimeHardLimit(pid);
        if (limit < 0 || limit > m_rtTimeMax)
            return refuse(QStringLiteral("process %1: RLIMIT_RTTIME not set at or below %2 us").arg(pid).arg(m_rtTimeMax));
        sched_param p{};
        p.sched_priority = int(priority);
        // Here a thread id selects just that one thread; the reset-on-fork flag keeps its children
        // from inheriting realtime scheduling.
        if (::sched_setscheduler(pid_t(thread), SCHED_RR | SCHED_RESET_ON_FORK, &p) != 0)
            return refuse(QStringLiteral("thread %1: %2").arg(thread).arg(QString::fromLocal8Bit(strerror(errno))));
        say(QStringLiteral("granted thread %1 of process %2 priority %3").arg(thread).arg(pid).arg(priority));
    }

    int m_maxPriority;
    qlonglong m_rtTimeMax;
};


} // namespace rtkitsim
