#include "base/MediaTime.h"

#include <cmath>

namespace tavorix {

MediaTime MediaTime::fromSeconds(double seconds, int32_t timescale) {
    return make(static_cast<int64_t>(std::llround(seconds * timescale)), timescale);
}

}  // namespace tavorix
