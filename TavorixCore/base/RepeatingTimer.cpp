#include "base/RepeatingTimer.h"

#include <pthread.h>
#include <sys/prctl.h>
#include <time.h>

#include <chrono>

namespace tavorix {

namespace {

long long monotonicNanoseconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1'000'000'000LL + ts.tv_nsec;
}

}  // namespace

RepeatingTimer::RepeatingTimer(SerialQueue& queue, double period_s, double leeway_s,
                               std::function<void()> handler)
    : queue_(queue),
      period_ns_(static_cast<long long>(period_s * 1e9)),
      leeway_ns_(static_cast<long long>(leeway_s * 1e9)),
      handler_(std::move(handler)),
      cancelled_(std::make_shared<std::atomic<bool>>(false)),
      pending_(std::make_shared<std::atomic<bool>>(false)) {}

RepeatingTimer::~RepeatingTimer() {
    cancel();
}

TickTimer::Factory TickTimer::strict() {
    return [](SerialQueue& queue, double period_s, double leeway_s, std::function<void()> handler) {
        return std::unique_ptr<TickTimer>(
            new RepeatingTimer(queue, period_s, leeway_s, std::move(handler)));
    };
}

void RepeatingTimer::start() {
    std::lock_guard lock(mutex_);
    if (thread_.joinable() || stopping_)
        return;
    thread_ = std::thread([this] { run(); });
}

void RepeatingTimer::cancel() {
    cancelled_->store(true);
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
}

void RepeatingTimer::run() {
    pthread_setname_np(pthread_self(), "timer");
    prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(leeway_ns_ > 0 ? leeway_ns_ / 4 : 1));
    long long deadline = monotonicNanoseconds();
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            // The steady clock is CLOCK_MONOTONIC: this is an absolute wait on the deadline.
            const std::chrono::steady_clock::time_point until{std::chrono::nanoseconds(deadline)};
            wake_.wait_until(lock, until, [this] { return stopping_; });
            if (stopping_)
                return;
        }
        if (pending_->exchange(true)) {
            skipped_.fetch_add(1);
        } else {
            auto cancelled = cancelled_;
            auto pending = pending_;
            queue_.post([this, cancelled, pending] {
                pending->store(false);
                if (!cancelled->load())
                    handler_();
            });
        }
        deadline += period_ns_;
        const long long now = monotonicNanoseconds();
        if (now > deadline + period_ns_) {
            // Far behind (the machine was suspended or starved): resume on the grid.
            const long long behind = (now - deadline) / period_ns_;
            deadline += behind * period_ns_;
            skipped_.fetch_add(static_cast<std::uint64_t>(behind));
        }
    }
}

}  // namespace tavorix
