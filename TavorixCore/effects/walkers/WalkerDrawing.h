#pragma once

#include <QImage>
#include <optional>

#include "effects/Walker.h"

namespace tavorix {

// The walker's picture: a 400 × 280 premultiplied RGBA bitmap whose foot point is at (200, 40)
// from its bottom left, at gait angle `phase` (radians), effect time `time` (seconds), walking
// or standing still; none when the bitmap cannot be made.
std::optional<QImage> drawWalker(Walker walker, double phase, double time, bool walking);
// The walker's menu picture: its drawing at phase 0.7, time 1, walking.
std::optional<QImage> walkerIcon(Walker walker);

}  // namespace tavorix
