/*
 * Works out frame times one after another, remembering each for the next.
 */
#include "playback/FrameTimeline.h"

#include <cmath>

namespace tavorix {

FrameTimeline::FrameTimeline(double start, double frameRate)
    : start_(start),
      step_(1 / (std::isfinite(frameRate) && frameRate > 0 ? frameRate : fallbackRate)) {}

double FrameTimeline::timeOf(std::optional<double> stamped) {
    // At 25 frames a second, an unstamped frame after 2.0 gets 2.04.
    const double time = stamped ? *stamped : previous_ ? *previous_ + step_ : start_;
    previous_ = time;
    return time;
}

}  // namespace tavorix
