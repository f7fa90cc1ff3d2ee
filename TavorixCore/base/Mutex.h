#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "base/ThreadAnnotations.h"

namespace tavorix {

// std::mutex as a capability the thread-safety analysis can follow.
class TAVORIX_CAPABILITY("mutex") Mutex {
public:
    Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void lock() TAVORIX_ACQUIRE() { mutex_.lock(); }
    void unlock() TAVORIX_RELEASE() { mutex_.unlock(); }

private:
    std::mutex mutex_;
};

// Holds a mutex for its scope; `unlock` and `lock` let go of it for a while in between.
class TAVORIX_SCOPED_CAPABILITY MutexLock {
public:
    explicit MutexLock(Mutex& mutex) TAVORIX_ACQUIRE(mutex) : mutex_(mutex) { mutex_.lock(); }
    ~MutexLock() TAVORIX_RELEASE() {
        if (held_)
            mutex_.unlock();
    }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

    void unlock() TAVORIX_RELEASE() {
        mutex_.unlock();
        held_ = false;
    }
    void lock() TAVORIX_ACQUIRE() {
        mutex_.lock();
        held_ = true;
    }

private:
    Mutex& mutex_;
    bool held_ = true;
};

// A condition variable waited on with a Mutex held: the wait lets go of the mutex while it
// blocks and holds it again when it returns. Wakeups may be spurious, so callers wait in a loop
// on their condition.
class ConditionVariable {
public:
    void notifyOne() { condition_.notify_one(); }
    void notifyAll() { condition_.notify_all(); }

    void wait(Mutex& mutex) TAVORIX_REQUIRES(mutex) { condition_.wait(mutex); }
    // The deadline is a copy: it is read while the mutex is not held.
    template <class Clock, class Duration>
    std::cv_status waitUntil(Mutex& mutex, std::chrono::time_point<Clock, Duration> deadline)
        TAVORIX_REQUIRES(mutex) {
        return condition_.wait_until(mutex, deadline);
    }

private:
    std::condition_variable_any condition_;
};

}  // namespace tavorix
