#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "base/SerialQueue.h"
#include "base/TickTimer.h"

namespace tavorix::fakes {

// A timer that fires only when the test says so; `fire` runs the handler on its queue and
// waits for it.
class ManualTimer : public TickTimer {
public:
    struct Control {
        SerialQueue* queue = nullptr;
        std::function<void()> handler;
        bool running = false;
        int created = 0;
        std::function<void()> onCancel;           // runs inside `cancel`, on the timer's queue
        std::atomic<std::uint64_t> skipped{0};    // what the timer reports as skipped
        std::atomic<double> untilNext{1.0 / 30};  // what it reports as left to its next firing
        void fire() {
            if (running)
                queue->sync(handler);
        }
    };

    explicit ManualTimer(std::shared_ptr<Control> control) : control_(std::move(control)) {}
    void start() override { control_->running = true; }
    std::uint64_t skippedDeadlines() const override { return control_->skipped.load(); }
    double untilNextFiring() const override { return control_->untilNext.load(); }
    void cancel() override {
        control_->running = false;
        if (control_->onCancel)
            control_->onCancel();
    }

    static Factory factory(const std::shared_ptr<Control>& control) {
        return [control](SerialQueue& queue, double, double, std::function<void()> handler) {
            control->queue = &queue;
            control->handler = std::move(handler);
            ++control->created;
            return std::unique_ptr<TickTimer>(new ManualTimer(control));
        };
    }

private:
    std::shared_ptr<Control> control_;
};

}  // namespace tavorix::fakes
