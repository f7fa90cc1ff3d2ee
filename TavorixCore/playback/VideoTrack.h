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
    // How much wider than tall a stored pixel is shown (a 1440 × 1080 frame with 4:3 pixels is
    // shown 1920 × 1080). Readers hand out frames in square pixels, `displayWidth` wide.
    double pixelAspect = 1;

    // The width of a frame in square pixels.
    int displayWidth() const;
    // The size a frame has once turned upright, in square pixels.
    int uprightWidth() const { return rotation % 180 == 0 ? displayWidth() : height; }
    int uprightHeight() const { return rotation % 180 == 0 ? height : displayWidth(); }

    // A BGRA frame of this track turned as the track is meant to be shown: the very same buffer
    // when there is no rotation, else a new one; none when the buffer cannot be made.
    std::optional<PixelBuffer> upright(const PixelBuffer& frame) const;
};

// The width of `width` stored pixels of that aspect in square pixels; an unknown aspect (not
// positive, not finite) counts as square.
int squareWidth(int width, double pixelAspect);

}  // namespace tavorix
