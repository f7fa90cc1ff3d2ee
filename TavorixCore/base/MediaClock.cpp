#include "base/MediaClock.h"

#include <time.h>

namespace tavorix {

double MediaClock::now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

MediaTime MediaClock::hostTime() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return MediaTime::make(int64_t(ts.tv_sec) * hostTimescale + ts.tv_nsec, hostTimescale);
}

}  // namespace tavorix
