#pragma once

#include <functional>

#include "imaging/kernels/RowSource.h"
#include "imaging/memory/Plane.h"
#include "imaging/memory/RenderScratch.h"
#include "imaging/memory/Tile.h"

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
// `input` streams the part of the input's pixels the region reads, `source` (pixels beyond it
// are transparent; none when it is empty). The taps across are shared in `scratch` between the
// row sources of one render for the same `owner` (the map's own node).
// With fromBytes, enlarging rows of stored BGRA into BGRA runs in fixed point from the bytes.
RowSource::Ptr resampledRows(const std::function<RowSource::Ptr()>& input,
                             const RenderScratch& scratch, const void* owner,
                             const PixelRect& source, const PixelRect& region, int channels,
                             double sx, double tx, double sy, double ty, bool fromBytes);

}  // namespace tavorix
