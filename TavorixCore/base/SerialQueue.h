#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <thread>

#include "base/Mutex.h"

namespace tavorix {

// One thread that runs work items one after another, in the order they were posted.
// `post` returns at once; `sync` waits for its item (and everything posted before it).
// The thread can also carry one repeating handler on absolute deadlines (RepeatingTimer), so a
// heartbeat needs no second thread to wake it. Destroying the queue runs what is still queued,
// then joins the thread.
class SerialQueue {
public:
    // UserInteractive raises the thread's priority, LatencyCritical asks for a low real-time
    // priority by every means the system offers (LatencyPriority), Utility lowers it; raising
    // is best effort.
    enum class Priority { LatencyCritical, UserInteractive, Utility };

    explicit SerialQueue(std::string label, Priority priority = Priority::UserInteractive);
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    void post(std::function<void()> work);
    // Runs work on the queue and waits for it; on the queue's own thread it runs inline.
    void sync(const std::function<void()>& work);
    bool isCurrent() const { return std::this_thread::get_id() == thread_.get_id(); }
    const std::string& label() const { return label_; }

    // Runs handler on this queue at now + n × period, on CLOCK_MONOTONIC. A deadline that
    // passes while the queue is busy is skipped, never made up in a burst. Work posted before a
    // firing ends runs before the next one, however long the handler takes. Replaces any
    // earlier repeating handler.
    void startRepeating(std::chrono::nanoseconds period, std::function<void()> handler);
    // No repeating handler starts after this returns.
    void stopRepeating();
    std::uint64_t skippedDeadlines() const;
    // The repeating handler's next deadline.
    std::chrono::steady_clock::time_point nextDeadline() const;

private:
    void run(Priority priority);

    const std::string label_;
    mutable Mutex mutex_;
    ConditionVariable wake_;
    std::deque<std::function<void()>> work_ TAVORIX_GUARDED_BY(mutex_);
    bool stopping_ TAVORIX_GUARDED_BY(mutex_) = false;
    std::function<void()> repeating_ TAVORIX_GUARDED_BY(mutex_);
    std::chrono::nanoseconds period_ TAVORIX_GUARDED_BY(mutex_){0};
    std::chrono::steady_clock::time_point deadline_ TAVORIX_GUARDED_BY(mutex_);
    std::uint64_t skipped_ TAVORIX_GUARDED_BY(mutex_) = 0;
    std::thread thread_;
};

}  // namespace tavorix
