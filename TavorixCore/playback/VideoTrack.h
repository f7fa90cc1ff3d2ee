#pragma once

#include <optional>

#include "base/PixelBuffer.h"

namespace tavorix {

// What a movie's first video track is: its time range on the movie's timeline, the size of its
// stored frames and how they are turned for showing (the display matrix of the file).
struct VideoTrack {
    double start = 0;     // seconds: the time of the track's first frame
    double duration = 0;  // seconds: the length of the track's time range
    int width = 0;        // natural size: the stored frames
    int height = 0;
    int rotation = 0;  // clockwise degrees the stored frames are turned when shown: 0, 90, 180, 270

    // The size a frame has once turned upright.
    int uprightWidth() const { return rotation % 180 == 0 ? width : height; }
    int uprightHeight() const { return rotation % 180 == 0 ? height : width; }

    // A BGRA frame of this track turned as the track is meant to be shown: the very same buffer
    // when there is no rotation, else a new one; none when the buffer cannot be made.
    std::optional<PixelBuffer> upright(const PixelBuffer& frame) const;
};

}  // namespace tavorix
