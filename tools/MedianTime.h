/*
 * Times a callable: untimed calls first let caches and lazy set-up settle, then each timed call is
 * measured alone on a steady clock.
 */
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

namespace tavorix::tool {

// Median milliseconds of `work` over `runs`, after `warmUp` untimed runs.
template <class Work>
double medianMilliseconds(Work work, int warmUp = 10, int runs = 100) {
    for (int i = 0; i < warmUp; ++i)
        work();
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    // Puts just the middle element in place without a full sort. For 100 runs that is index 50,
    // the upper of the two middle times; runs must be at least 1.
    std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
    return times[std::size_t(runs / 2)];
}

}  // namespace tavorix::tool
