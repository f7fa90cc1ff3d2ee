#include "base/LatencyPriority.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

#include "base/Logging.h"
#include "base/RealtimeKit.h"

namespace tavorix {

namespace {

constexpr int realtimePriority = 1;
constexpr int raisedNice = -10;

pid_t currentThread() {
    return pid_t(syscall(SYS_gettid));
}

}  // namespace

LatencyPriority::Means LatencyPriority::Means::system() {
    Means means;
    means.setRealtime = [] {
        sched_param param{};
        param.sched_priority = realtimePriority;
        return pthread_setschedparam(pthread_self(), SCHED_FIFO | SCHED_RESET_ON_FORK, &param) == 0;
    };
    means.serviceRealtime = [] {
        return RealtimeKit::makeRealtime(currentThread(), realtimePriority);
    };
    // setpriority reports success for a level it may not lower to only when it did lower it;
    // read back to be sure.
    means.setNice = [] {
        const id_t thread = id_t(currentThread());
        return setpriority(PRIO_PROCESS, thread, raisedNice) == 0 &&
               getpriority(PRIO_PROCESS, thread) == raisedNice;
    };
    means.serviceNice = [] { return RealtimeKit::makeHighPriority(currentThread(), raisedNice); };
    return means;
}

LatencyPriority::Grant LatencyPriority::raise(const Means& means) {
    if (means.setRealtime && means.setRealtime())
        return Grant::realtime;
    if (means.serviceRealtime && means.serviceRealtime())
        return Grant::realtimeByService;
    if (means.setNice && means.setNice())
        return Grant::raisedNice;
    if (means.serviceNice && means.serviceNice())
        return Grant::raisedNiceByService;
    return Grant::none;
}

LatencyPriority::Grant LatencyPriority::raiseCurrentThread() {
    static std::atomic<bool> logged{false};
    const Grant grant = raise(Means::system());
    if (!logged.exchange(true))
        logPlain(QStringLiteral("Tavorix: a képkockamotor szála: ") + describe(grant));
    return grant;
}

QString LatencyPriority::describe(Grant grant) {
    switch (grant) {
        case Grant::realtime:
            return QStringLiteral("valós idejű ütemezés (SCHED_FIFO)");
        case Grant::realtimeByService:
            return QStringLiteral(
                "valós idejű ütemezés a RealtimeKit szolgáltatástól (SCHED_FIFO)");
        case Grant::raisedNice:
            return QStringLiteral("emelt prioritás (nice −10)");
        case Grant::raisedNiceByService:
            return QStringLiteral("emelt prioritás a RealtimeKit szolgáltatástól (nice −10)");
        case Grant::none:
            break;
    }
    return QStringLiteral("alapprioritás: a rendszer nem adott többet");
}

}  // namespace tavorix
