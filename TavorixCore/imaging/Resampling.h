#pragma once

#include "imaging/Plane.h"
#include "imaging/Tile.h"

namespace tavorix {

// Bilinear resampling under an axis-aligned map, done as a horizontal then a vertical pass:
// output pixel (x, y) takes the bilinear sample of source at (sx·(x + 0.5) + tx,
// sy·(y + 0.5) + ty). Source pixels outside the source view count as transparent.
void resampleSeparable(const Tile& source, const Tile& out, double sx, double tx, double sy,
                       double ty);
void resampleSeparable(const Plane& source, const Plane& out, double sx, double tx, double sy,
                       double ty);

}  // namespace tavorix
