#pragma once

#include <atomic>
#include <functional>
#include <memory>

namespace tavorix::fakes {

// A clock the test sets by hand.
struct ManualClock {
    std::shared_ptr<std::atomic<double>> seconds = std::make_shared<std::atomic<double>>(100.0);
    void set(double s) { seconds->store(s); }
    void advance(double s) { seconds->store(seconds->load() + s); }
    std::function<double()> source() const {
        auto s = seconds;
        return [s] { return s->load(); };
    }
};

}  // namespace tavorix::fakes
