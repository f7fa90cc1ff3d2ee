#pragma once

#include <QString>
#include <functional>

namespace tavorix {

// Latency priority for the calling thread, by the best means the system grants. On a stock
// desktop an ordinary user may neither choose the real-time scheduler nor lower a nice level,
// and both refusals are silent, so each means is tried in turn: the real-time scheduler set by
// the process itself, the same granted by the RealtimeKit service, a raised nice level set by
// the process, the same granted by the service.
class LatencyPriority {
public:
    enum class Grant { realtime, realtimeByService, raisedNice, raisedNiceByService, none };

    // The means, each acting on the calling thread and telling whether it worked.
    struct Means {
        std::function<bool()> setRealtime;
        std::function<bool()> serviceRealtime;
        std::function<bool()> setNice;
        std::function<bool()> serviceNice;

        // SCHED_FIFO at priority 1 and nice −10, by the thread itself or through RealtimeKit.
        static Means system();
    };

    // Tries the means in order and stops at the first that works.
    static Grant raise(const Means& means);
    // The system's means for the calling thread; the first call in the process logs what was
    // obtained.
    static Grant raiseCurrentThread();
    // What a grant means, for the log: "valós idejű ütemezés (SCHED_FIFO)", …
    static QString describe(Grant grant);
};

}  // namespace tavorix
