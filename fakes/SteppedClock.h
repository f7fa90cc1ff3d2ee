#pragma once

#include <QObject>
#include <QPointer>
#include <algorithm>
#include <atomic>
#include <functional>
#include <vector>

#include "model/ModelClock.h"

namespace tavorix::fakes {

// A model clock that moves only when told: `advance` runs every wait that falls due on the
// way, each at its own moment and in order of its moment (then of its making).
// Thread: the main thread; `now` may be read from any thread.
class SteppedClock : public ModelClock {
public:
    explicit SteppedClock(double start = 100) : now_(start) {}

    double now() const override { return now_.load(); }
    void after(double seconds, QObject* context, std::function<void()> work) override {
        waits_.push_back({now_.load() + std::max(0.0, seconds), made_++, context, std::move(work)});
    }

    void advance(double seconds) {
        const double end = now_.load() + seconds;
        for (;;) {
            auto next = waits_.end();
            for (auto it = waits_.begin(); it != waits_.end(); ++it) {
                if (it->due <= end + 1e-9 && (next == waits_.end() || it->due < next->due ||
                                              (it->due == next->due && it->order < next->order)))
                    next = it;
            }
            if (next == waits_.end())
                break;
            Wait wait = std::move(*next);
            waits_.erase(next);
            now_ = std::max(now_.load(), wait.due);
            if (wait.context)
                wait.work();
        }
        now_ = end;
    }

private:
    struct Wait {
        double due;
        long order;
        QPointer<QObject> context;
        std::function<void()> work;
    };

    std::atomic<double> now_;
    long made_ = 0;
    std::vector<Wait> waits_;
};

}  // namespace tavorix::fakes
