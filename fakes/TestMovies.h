#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "base/PixelBuffer.h"

namespace tavorix::fakes {

// A small H.264 QuickTime movie made by the tests: `frames` frames at `fps` from time 0, the
// track ending one frame after the last (or a frame at each of `times`, the track ending at
// `end`), each frame drawn by `draw` (in stored orientation), with `rotation` clockwise degrees
// written as the display rotation.
struct TestMovie {
    int width = 320;
    int height = 180;
    double fps = 30;
    int frames = 30;
    std::vector<double> times;  // seconds on the movie's timeline; empty: from `fps`
    double end = 0;
    int rotation = 0;
    int64_t bitRate = 2'000'000;
    std::function<PixelBuffer(int index)> draw;

    // Writes the movie; false (the reason on standard error) when that fails.
    bool write(const QString& path) const;
};

}  // namespace tavorix::fakes
