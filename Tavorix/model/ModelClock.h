#pragma once

#include <QObject>
#include <functional>
#include <memory>

namespace tavorix {

// The model's sense of time: a monotonic clock in seconds and one-shot waits on it (the
// countdown's seconds, the start-up grace period). Injected so that tests step time.
// Thread: the main thread; `work` runs there, and never once `context` is gone.
class ModelClock {
public:
    virtual ~ModelClock() = default;
    virtual double now() const = 0;
    virtual void after(double seconds, QObject* context, std::function<void()> work) = 0;

    // The system's monotonic clock and precise timers.
    static std::shared_ptr<ModelClock> system();
};

}  // namespace tavorix
