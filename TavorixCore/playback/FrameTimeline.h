#pragma once

#include <optional>

namespace tavorix {

// The times of a track's frames, in seconds on the movie's timeline: a frame's own timestamp
// where it has one; a frame without one comes one frame duration after the frame before it (the
// first at the track's start), so that untimed frames are spread out as they are played.
// Queue: used by one caller at a time.
class FrameTimeline {
public:
    static constexpr double fallbackRate = 30;

    // `frameRate` in frames a second; one that is unknown (not positive, not finite) is taken as
    // the fallback rate.
    FrameTimeline(double start, double frameRate);

    double timeOf(std::optional<double> stamped);

private:
    const double start_;
    const double step_;
    std::optional<double> previous_;
};

}  // namespace tavorix
