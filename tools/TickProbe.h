#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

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
        std::mutex mutex;
        std::vector<double> starts;  // guarded by mutex
        std::vector<double> costs;   // guarded by mutex
    };
    std::shared_ptr<Samples> samples_ = std::make_shared<Samples>();
};

}  // namespace tavorix::tool
