#pragma once

#include <functional>

#include "base/SerialQueue.h"
#include "base/TickTimer.h"

namespace tavorix {

// A strict repeating timer: it fires on absolute deadlines start + n × period of
// CLOCK_MONOTONIC, so lateness never accumulates, and runs `handler` on `queue`'s own thread
// (the queue waits for the deadline itself: no second thread, no extra wake-up). A deadline
// that passes while the queue is busy is skipped instead of queuing a burst. The leeway is
// documentary: the queue's thread sleeps with the system's fine default timer slack (50 µs).
// Must not outlive its queue.
class RepeatingTimer : public TickTimer {
public:
    RepeatingTimer(SerialQueue& queue, double period_s, double leeway_s,
                   std::function<void()> handler);
    ~RepeatingTimer() override;
    RepeatingTimer(const RepeatingTimer&) = delete;
    RepeatingTimer& operator=(const RepeatingTimer&) = delete;

    // First deadline now. Starting a running timer does nothing.
    void start() override;
    // After cancel returns no further handler starts; a handler already running (when cancel is
    // called from the queue itself) finishes.
    void cancel() override;
    // Counted by the queue, over every repeating handler it has carried.
    std::uint64_t skippedDeadlines() const override { return queue_.skippedDeadlines(); }
    double untilNextFiring() const override;

private:
    SerialQueue& queue_;
    const std::chrono::nanoseconds period_;
    const std::function<void()> handler_;
    bool running_ = false;
};

}  // namespace tavorix
