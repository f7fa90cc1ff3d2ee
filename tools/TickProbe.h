#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/Mutex.h"
#include "base/TickTimer.h"

namespace tavorix::tool {

// Wraps the engine's strict timer to measure when each tick starts and what it costs.
class TickProbe {
public:
    TickTimer::Factory timerFactory();
    // "ticks=… mean_interval_ms=… p99_interval_ms=… max_interval_ms=… tick_cost_ms=…"
    std::string summary() const;

private:
    struct Samples {
        Mutex mutex;
        std::vector<double> starts TAVORIX_GUARDED_BY(mutex);
        std::vector<double> costs TAVORIX_GUARDED_BY(mutex);
    };
    std::shared_ptr<Samples> samples_ = std::make_shared<Samples>();
};

}  // namespace tavorix::tool
