#pragma once

#include <sys/types.h>

namespace tavorix {

// The desktop's RealtimeKit service (org.freedesktop.RealtimeKit1 on the system bus), which
// grants real-time scheduling and raised nice levels to the threads of ordinary users' processes
// within the limits it announces. Each call is one synchronous request; false when there is no
// system bus, no service, or the service refuses.
// Thread safety: any thread.
class RealtimeKit {
public:
    // SCHED_FIFO at `priority`, lowered to the service's maximum, for thread `tid` of this
    // process. The service serves only processes that cap their real-time CPU time
    // (RLIMIT_RTTIME), so the cap is lowered to the service's limit first.
    static bool makeRealtime(pid_t tid, int priority);
    // The nice level `nice`, raised to the service's minimum, for thread `tid` of this process.
    static bool makeHighPriority(pid_t tid, int nice);
};

}  // namespace tavorix
