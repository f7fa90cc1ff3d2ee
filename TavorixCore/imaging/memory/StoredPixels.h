#pragma once

#include "base/PixelBuffer.h"
#include "imaging/values/PixelRect.h"

namespace tavorix {

// Where a node's pixels over a region are exactly those of a stored 8-bit buffer: that buffer
// and the region in the buffer's own (y-up) pixel grid.
struct StoredPixels {
    PixelBuffer buffer;
    PixelRect region;
};

}  // namespace tavorix
