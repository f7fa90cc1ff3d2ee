#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "base/SerialQueue.h"

namespace tavorix {

// A timer that runs a handler on a queue at a fixed period; the engine's heartbeat. The real one
// is RepeatingTimer; tests make their own to step time.
class TickTimer {
public:
    virtual ~TickTimer() = default;
    virtual void start() = 0;
    virtual void cancel() = 0;
    // Deadlines passed over so far because the queue was busy.
    virtual std::uint64_t skippedDeadlines() const = 0;
    // Seconds from now to the next firing; zero or less when it is due.
    virtual double untilNextFiring() const = 0;

    using Factory = std::function<std::unique_ptr<TickTimer>(
        SerialQueue& queue, double period_s, double leeway_s, std::function<void()> handler)>;
    static Factory strict();
};

}  // namespace tavorix
