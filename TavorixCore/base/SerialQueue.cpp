#include "base/SerialQueue.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <future>

#include "base/LatencyPriority.h"

namespace tavorix {

namespace {

void applyPriority(SerialQueue::Priority priority) {
    const id_t thread = static_cast<id_t>(syscall(SYS_gettid));
    if (priority == SerialQueue::Priority::Utility) {
        setpriority(PRIO_PROCESS, thread, 10);
        return;
    }
    if (priority == SerialQueue::Priority::LatencyCritical) {
        LatencyPriority::raiseCurrentThread();
        return;
    }
    setpriority(PRIO_PROCESS, thread, -10);
}

}  // namespace

SerialQueue::SerialQueue(std::string label, Priority priority) : label_(std::move(label)) {
    thread_ = std::thread([this, priority] { run(priority); });
}

SerialQueue::~SerialQueue() {
    {
        MutexLock lock(mutex_);
        stopping_ = true;
        repeating_ = nullptr;
    }
    wake_.notifyOne();
    if (thread_.joinable())
        thread_.join();
}

void SerialQueue::post(std::function<void()> work) {
    {
        MutexLock lock(mutex_);
        work_.push_back(std::move(work));
    }
    wake_.notifyOne();
}

void SerialQueue::sync(const std::function<void()>& work) {
    if (isCurrent()) {
        work();
        return;
    }
    std::promise<void> done;
    post([&] {
        work();
        done.set_value();
    });
    done.get_future().wait();
}

void SerialQueue::startRepeating(std::chrono::nanoseconds period, std::function<void()> handler) {
    {
        MutexLock lock(mutex_);
        repeating_ = std::move(handler);
        period_ = period;
        deadline_ = std::chrono::steady_clock::now();
    }
    wake_.notifyOne();
}

void SerialQueue::stopRepeating() {
    {
        MutexLock lock(mutex_);
        repeating_ = nullptr;
    }
    wake_.notifyOne();
    // From another thread, wait out a handler that may have started just before.
    if (!isCurrent())
        sync([] {});
}

std::uint64_t SerialQueue::skippedDeadlines() const {
    MutexLock lock(mutex_);
    return skipped_;
}

std::chrono::steady_clock::time_point SerialQueue::nextDeadline() const {
    MutexLock lock(mutex_);
    return deadline_;
}

void SerialQueue::run(Priority priority) {
    // Thread names are limited to 15 characters: keep the label's last part.
    const auto dot = label_.rfind('.');
    const std::string name =
        (dot == std::string::npos ? label_ : label_.substr(dot + 1)).substr(0, 15);
    pthread_setname_np(pthread_self(), name.c_str());
    applyPriority(priority);

    MutexLock lock(mutex_);
    // Work queued by the end of a firing runs before the next firing, so a handler that takes a
    // period or more cannot starve the queue: each item waits for at most one firing.
    std::size_t owed = 0;
    for (;;) {
        if (repeating_) {
            // The steady clock is CLOCK_MONOTONIC: an absolute wait on the deadline.
            while (!stopping_ && work_.empty() && repeating_ &&
                   std::chrono::steady_clock::now() < deadline_) {
                wake_.waitUntil(mutex_, deadline_);
            }
        } else {
            while (!stopping_ && work_.empty() && !repeating_)
                wake_.wait(mutex_);
        }
        const auto now = std::chrono::steady_clock::now();
        if (owed == 0 && repeating_ && now >= deadline_) {
            auto handler = repeating_;
            deadline_ += period_;
            if (deadline_ <= now) {
                const auto behind = (now - deadline_) / period_ + 1;
                deadline_ += behind * period_;
                skipped_ += static_cast<std::uint64_t>(behind);
            }
            lock.unlock();
            handler();
            lock.lock();
            owed = work_.size();
            continue;
        }
        if (!work_.empty()) {
            auto work = std::move(work_.front());
            work_.pop_front();
            if (owed > 0)
                --owed;
            lock.unlock();
            work();
            lock.lock();
            continue;
        }
        if (stopping_)
            return;
    }
}

}  // namespace tavorix
