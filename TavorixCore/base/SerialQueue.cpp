#include "base/SerialQueue.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <future>

namespace tavorix {

SerialQueue::SerialQueue(std::string label, Priority priority) : label_(std::move(label)) {
    thread_ = std::thread([this, priority] { run(priority); });
}

SerialQueue::~SerialQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable())
        thread_.join();
}

void SerialQueue::post(std::function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        work_.push_back(std::move(work));
    }
    wake_.notify_one();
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

void SerialQueue::run(Priority priority) {
    // Thread names are limited to 15 characters: keep the label's last part.
    const auto dot = label_.rfind('.');
    const std::string name =
        (dot == std::string::npos ? label_ : label_.substr(dot + 1)).substr(0, 15);
    pthread_setname_np(pthread_self(), name.c_str());
    if (priority == Priority::Utility) {
        setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
    }
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !work_.empty(); });
            if (work_.empty())
                return;
            work = std::move(work_.front());
            work_.pop_front();
        }
        work();
    }
}

}  // namespace tavorix
