#pragma once

#include <functional>

#include "imaging/values/PixelRect.h"

namespace tavorix {

// The parallel loops of pixel work: each piece runs inside its own scratch scope, with
// denormal floats flushed to zero.
class TileLoops {
public:
    // Runs body over tiles of region in parallel, from the top of the region down (the way
    // stored buffers lie in memory).
    static void forEachTile(const PixelRect& region,
                            const std::function<void(const PixelRect&)>& body);
    // The same over bands of whole rows (for work that streams rows), from the top down.
    static void forEachBand(const PixelRect& region,
                            const std::function<void(const PixelRect&)>& body);
    // Runs body over [begin, end) in parallel chunks of at least `grain`.
    static void forEachRange(int begin, int end, int grain,
                             const std::function<void(int, int)>& body);
};

}  // namespace tavorix
