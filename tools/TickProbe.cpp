#include "TickProbe.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

#include "base/MediaClock.h"

namespace tavorix::tool {

namespace {

double percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t i =
        std::min(values.size() - 1, std::size_t(p * double(values.size() - 1) + 0.5));
    return values[i];
}

}  // namespace

TickTimer::Factory TickProbe::timerFactory() {
    auto samples = samples_;
    return
        [samples](SerialQueue& queue, double period, double leeway, std::function<void()> handler) {
            return TickTimer::strict()(queue, period, leeway, [samples, handler] {
                const double start = MediaClock::now();
                handler();
                const double cost = MediaClock::now() - start;
                MutexLock lock(samples->mutex);
                samples->starts.push_back(start);
                samples->costs.push_back(cost);
            });
        };
}

std::string TickProbe::summary() const {
    MutexLock lock(samples_->mutex);
    std::vector<double> intervals;
    for (std::size_t i = 1; i < samples_->starts.size(); ++i) {
        intervals.push_back((samples_->starts[i] - samples_->starts[i - 1]) * 1000);
    }
    const double mean =
        intervals.empty()
            ? 0
            : std::accumulate(intervals.begin(), intervals.end(), 0.0) / double(intervals.size());
    std::vector<double> costs;
    for (double c : samples_->costs)
        costs.push_back(c * 1000);
    char line[256];
    std::snprintf(line, sizeof line,
                  "ticks=%zu mean_interval_ms=%.3f p99_interval_ms=%.3f max_interval_ms=%.3f "
                  "tick_cost_ms=%.3f",
                  samples_->starts.size(), mean, percentile(intervals, 0.99),
                  intervals.empty() ? 0.0 : *std::max_element(intervals.begin(), intervals.end()),
                  percentile(costs, 0.5));
    return line;
}

}  // namespace tavorix::tool
