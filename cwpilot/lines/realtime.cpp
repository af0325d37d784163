#include "cwpilot/lines/realtime.h"

#include "common/logging.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

#include <algorithm>
#include <array>
#include <atomic>
#include <csignal>
#include <optional>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace tev::keying {
namespace {

const QString kRtkitService = QStringLiteral("org.freedesktop.RealtimeKit1");
const QString kRtkitPath = QStringLiteral("/org/freedesktop/RealtimeKit1");
constexpr int kBusTimeoutMs = 1000;

// The threads raised now, for the SIGXCPU handler: the signal may reach
// any thread of the process, and each raised one is dropped.
std::array<std::atomic<pid_t>, 16> g_raised{};

void dropRaisedThreads(int)
{
    sched_param normal{};
    for (auto &slot : g_raised)
        if (const pid_t tid = slot.load(); tid != 0)
            ::sched_setscheduler(tid, SCHED_OTHER | SCHED_RESET_ON_FORK, &normal);
}

// Back to a policy: a thread RealtimeKit raised carries SCHED_RESET_ON_FORK,
// which only a privileged thread may take off again, so it stays on.
void setPolicy(int policy, int priority)
{
    sched_param p{};
    p.sched_priority = priority;
    if (::pthread_setschedparam(::pthread_self(), policy, &p) != 0)
        ::sched_setscheduler(0, policy | SCHED_RESET_ON_FORK, &p);
}

void remember(pid_t tid)
{
    for (auto &slot : g_raised) {
        pid_t expected = 0;
        if (slot.load() == tid || slot.compare_exchange_strong(expected, tid))
            return;
    }
}

void forget(pid_t tid)
{
    for (auto &slot : g_raised) {
        pid_t expected = tid;
        slot.compare_exchange_strong(expected, 0);
    }
}

bool isRealtime()
{
    // RealtimeKit's grant carries SCHED_RESET_ON_FORK, which comes back in the policy.
    const int policy = ::sched_getscheduler(0) & ~SCHED_RESET_ON_FORK;
    return policy == SCHED_FIFO || policy == SCHED_RR;
}

bool setFifo(int priority)
{
    sched_param p{};
    p.sched_priority = priority;
    return ::pthread_setschedparam(::pthread_self(), SCHED_FIFO, &p) == 0;
}

std::optional<qlonglong> rtkitProperty(const QString &name)
{
    QDBusMessage get = QDBusMessage::createMethodCall(kRtkitService, kRtkitPath,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << kRtkitService << name;
    const QDBusMessage reply = QDBusConnection::systemBus().call(get, QDBus::Block, kBusTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    bool ok = false;
    const qlonglong value = reply.arguments().constFirst().value<QDBusVariant>().variant().toLongLong(&ok);
    return ok ? std::optional<qlonglong>(value) : std::nullopt;
}

bool askRtkit(int priority)
{
    QDBusMessage make = QDBusMessage::createMethodCall(kRtkitService, kRtkitPath, kRtkitService,
                                                       QStringLiteral("MakeThreadRealtime"));
    make << qulonglong(::gettid()) << uint(priority);
    const QDBusMessage reply = QDBusConnection::systemBus().call(make, QDBus::Block, kBusTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        qCWarning(lcKeyer) << "RealtimeKit refused real time:" << reply.errorMessage();
        return false;
    }
    return isRealtime();
}

// RealtimeKit grants real time only to a process whose RLIMIT_RTTIME is at
// most its maximum: the hard limit that, the soft one below it, where
// SIGXCPU drops the raised threads instead of ending the program.
bool limitRealtimeCpu(qlonglong maxUs)
{
    rlimit rl{};
    if (maxUs <= 0 || ::getrlimit(RLIMIT_RTTIME, &rl) != 0)
        return false;
    rl.rlim_max = std::min<rlim_t>(rl.rlim_max, rlim_t(maxUs));
    rl.rlim_cur = rl.rlim_max * 3 / 4;
    if (::setrlimit(RLIMIT_RTTIME, &rl) != 0)
        return false;
    struct sigaction action {};
    action.sa_handler = dropRaisedThreads;
    sigemptyset(&action.sa_mask);
    return ::sigaction(SIGXCPU, &action, nullptr) == 0;
}

std::optional<RealtimeAccess> directAccess()
{
    // Root or cap_sys_nice may take any priority; an rtprio limit up to itself.
    int priority = kWantedPriority;
    if (!setFifo(priority)) {
        rlimit rl{};
        if (::getrlimit(RLIMIT_RTPRIO, &rl) != 0 || rl.rlim_cur == 0)
            return std::nullopt;
        priority = int(std::min<rlim_t>(rl.rlim_cur, kWantedPriority));
        if (!setFifo(priority))
            return std::nullopt;
    }
    return RealtimeAccess{RealtimeAccess::Way::Direct, priority};
}

std::optional<RealtimeAccess> rtkitAccess()
{
    if (!QDBusConnection::systemBus().isConnected())
        return std::nullopt;
    const std::optional<qlonglong> maxPriority = rtkitProperty(QStringLiteral("MaxRealtimePriority"));
    const std::optional<qlonglong> maxRtTime = rtkitProperty(QStringLiteral("RTTimeUSecMax"));
    if (!maxPriority || !maxRtTime || *maxPriority < 1)
        return std::nullopt;
    const int priority = int(std::min<qlonglong>(*maxPriority, kWantedPriority));
    if (!limitRealtimeCpu(*maxRtTime) || !askRtkit(priority))
        return std::nullopt;
    return RealtimeAccess{RealtimeAccess::Way::RealtimeKit, priority};
}

} // namespace

QString RealtimeAccess::describe() const
{
    switch (way) {
    case Way::Direct: return QStringLiteral("real-time (priority %1)").arg(priority);
    case Way::RealtimeKit: return QStringLiteral("real-time (RealtimeKit, priority %1)").arg(priority);
    case Way::Normal: break;
    }
    return QStringLiteral("normal scheduling");
}

RealtimeAccess findRealtime()
{
    int policy = 0;
    sched_param was{};
    ::pthread_getschedparam(::pthread_self(), &policy, &was);
    std::optional<RealtimeAccess> access = directAccess();
    if (!access)
        access = rtkitAccess();
    setPolicy(policy, was.sched_priority);
    return access.value_or(RealtimeAccess{});
}

const RealtimeAccess &processRealtime()
{
    static const RealtimeAccess access = findRealtime();
    return access;
}

bool raiseThread(const RealtimeAccess &access)
{
    bool raised = false;
    switch (access.way) {
    case RealtimeAccess::Way::Direct: raised = setFifo(access.priority); break;
    case RealtimeAccess::Way::RealtimeKit: raised = isRealtime() || askRtkit(access.priority); break;
    case RealtimeAccess::Way::Normal: break;
    }
    if (raised)
        remember(::gettid());
    return raised;
}

void lowerThread(int policy, int priority)
{
    forget(::gettid());
    setPolicy(policy, priority);
}

} // namespace tev::keying
