#pragma once

#include "imaging/exec/Evaluator.h"
#include "imaging/kernels/RowSource.h"
#include "imaging/memory/Plane.h"
#include "imaging/memory/Tile.h"
#include "imaging/recipe/ImageNode.h"

namespace tavorix {

// Bilinear resampling under an axis-aligned map, done as a horizontal then a vertical pass:
// output pixel (x, y) takes the bilinear sample of source at (sx·(x + 0.5) + tx,
// sy·(y + 0.5) + ty). Source pixels outside the source view count as transparent.
void resampleSeparable(const Tile& source, const Tile& out, double sx, double tx, double sy,
                       double ty);
void resampleSeparable(const Plane& source, const Plane& out, double sx, double tx, double sy,
                       double ty);

// The same map as rows of `region`: each row mixes the two input rows it falls between, then
// resamples that mixed row across (exact bilinear, in the other order of the two passes).
// `source` is the part of input's pixels the region reads (pixels beyond it are transparent).
// `node` (the map's own node) shares the taps across between the row sources of one render.
// With fromBytes, enlarging rows of stored BGRA into BGRA runs in fixed point from the bytes.
RowSource::Ptr resampledRows(const Evaluator& evaluator, const ImageNode& node,
                             const ImageNode& input, const PixelRect& source,
                             const PixelRect& region, int channels, double sx, double tx, double sy,
                             double ty, bool fromBytes);

}  // namespace tavorix
