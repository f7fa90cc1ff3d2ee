#pragma once

#include <optional>

#include "base/PixelBuffer.h"
#include "playback/MovieError.h"

namespace tavorix {

// Reads one video track forward only, decoding each frame to a BGRA pixel buffer.
// Queue: used by one caller at a time.
class MovieReader {
public:
    struct Frame {
        double time;  // presentation time, seconds on the movie's timeline
        PixelBuffer pixels;
    };

    virtual ~MovieReader() = default;

    // The next frame in presentation order; none once the track is exhausted or reading failed.
    virtual std::optional<Frame> next() = 0;
    // Set once reading has failed; the normal end of the track is no failure.
    virtual std::optional<MovieError> failure() const = 0;
};

}  // namespace tavorix
