#include "base/RepeatingTimer.h"

namespace tavorix {

RepeatingTimer::RepeatingTimer(SerialQueue& queue, double period_s, double,
                               std::function<void()> handler)
    : queue_(queue),
      period_(static_cast<long long>(period_s * 1e9)),
      handler_(std::move(handler)) {}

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
    if (running_)
        return;
    running_ = true;
    queue_.startRepeating(period_, handler_);
}

double RepeatingTimer::untilNextFiring() const {
    return std::chrono::duration<double>(queue_.nextDeadline() - std::chrono::steady_clock::now())
        .count();
}

void RepeatingTimer::cancel() {
    if (!running_)
        return;
    running_ = false;
    queue_.stopRepeating();
}

}  // namespace tavorix
