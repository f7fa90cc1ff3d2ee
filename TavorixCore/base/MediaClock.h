#pragma once

#include <functional>

#include "base/MediaTime.h"

namespace tavorix {

// The monotonic clock every part of the pipeline shares. `now()` is the media clock in
// seconds; `hostTime()` is the same instant as a rational time in nanoseconds, the stamp of
// sample buffers. Both read CLOCK_MONOTONIC, so a consumer of the output can compare them.
class MediaClock {
public:
    using Source = std::function<double()>;

    static double now();
    static MediaTime hostTime();
    static constexpr int32_t hostTimescale = 1'000'000'000;

    // The clock to use where none is injected.
    static Source system() { return &MediaClock::now; }
};

}  // namespace tavorix
