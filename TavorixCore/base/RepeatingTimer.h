#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "base/SerialQueue.h"
#include "base/TickTimer.h"

namespace tavorix {

// A strict repeating timer: it fires on absolute deadlines start + n × period of
// CLOCK_MONOTONIC, so lateness never accumulates. Each firing runs `handler` on `queue`. If the
// previous firing has not run yet when a deadline passes, that deadline is skipped instead of
// queuing a burst. The timer thread sleeps with a timer slack of `leeway`.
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
    std::uint64_t skippedDeadlines() const { return skipped_.load(); }

private:
    void run();

    SerialQueue& queue_;
    const long long period_ns_;
    const long long leeway_ns_;
    const std::function<void()> handler_;
    std::shared_ptr<std::atomic<bool>> cancelled_;
    std::shared_ptr<std::atomic<bool>> pending_;
    std::atomic<std::uint64_t> skipped_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;  // guarded by mutex_
    std::thread thread_;
};

}  // namespace tavorix
