#pragma once
// Real-time scheduling for the keying threads, found once for the process,
// in this order:
// 1. the process sets it itself: root, the cap_sys_nice capability, or an
//    rtprio limit for the user (then at most the limit's priority);
// 2. else RealtimeKit (rtkit) grants it over the system bus, up to its
//    maximum priority and only to a process whose RLIMIT_RTTIME is set: the
//    limit is set here (a soft limit below the hard one, and SIGXCPU drops
//    the thread that spun too long to normal scheduling rather than end
//    the program);
// 3. else normal scheduling.
// A thread is raised while it keys and lowered after; lowering needs no
// right, raising again goes the same way (for RealtimeKit: one call).
#include <QString>

namespace tev::keying {

struct RealtimeAccess {
    enum class Way { Normal, Direct, RealtimeKit };
    Way way = Way::Normal;
    int priority = 0;
    // For CW-PTT/TIMING: "real-time (priority 50)", "real-time (RealtimeKit,
    // priority 20)" or "normal scheduling".
    QString describe() const;
};

inline constexpr int kWantedPriority = 50;

// The way for this process: tried on the calling thread, which is left as it was.
RealtimeAccess findRealtime();
// The same, found once and kept.
const RealtimeAccess &processRealtime();

// The calling thread to real-time as access allows; false when refused.
bool raiseThread(const RealtimeAccess &access);
// The calling thread back to the policy and priority it had.
void lowerThread(int policy, int priority);

} // namespace tev::keying
