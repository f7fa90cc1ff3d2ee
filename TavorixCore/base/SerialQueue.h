#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace tavorix {

// One thread that runs work items one after another, in the order they were posted.
// `post` returns at once; `sync` waits for its item (and everything posted before it).
// Destroying the queue runs what is still queued, then joins the thread.
class SerialQueue {
public:
    enum class Priority { UserInteractive, Utility };

    explicit SerialQueue(std::string label, Priority priority = Priority::UserInteractive);
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    void post(std::function<void()> work);
    // Runs work on the queue and waits for it; on the queue's own thread it runs inline.
    void sync(const std::function<void()>& work);
    bool isCurrent() const { return std::this_thread::get_id() == thread_.get_id(); }
    const std::string& label() const { return label_; }

private:
    void run(Priority priority);

    const std::string label_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> work_;  // guarded by mutex_
    bool stopping_ = false;                   // guarded by mutex_
    std::thread thread_;
};

}  // namespace tavorix
