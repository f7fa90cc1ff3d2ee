/*
 * Turns a pixel rectangle into a view with tightly packed rows in the calling thread's scratch
 * arena, or passes a given destination through. New memory is not cleared, so the caller must
 * write each pixel it later reads.
 */
#include "imaging/memory/ScratchPixels.h"

#include <cstddef>

#include "imaging/memory/ScratchArena.h"

namespace tavorix {

Plane ScratchPixels::output(const PixelRect& region, const Plane* destination) {
    return destination != nullptr ? *destination : allocatePlane(region);
}

Plane ScratchPixels::allocatePlane(const PixelRect& region) {
    const std::size_t floats = std::size_t(region.width) * std::size_t(region.height);
    return Plane{region, ScratchArena::local().allocate(floats), std::ptrdiff_t(region.width)};
}

// A given destination is returned as it is, without comparing its rectangle with region.
Tile ScratchPixels::output(const PixelRect& region, const Tile* destination) {
    return destination != nullptr ? *destination : allocate(region);
}

Tile ScratchPixels::allocate(const PixelRect& region) {
    const std::size_t floats = std::size_t(region.width) * std::size_t(region.height) * 4;
    return Tile{region, ScratchArena::local().allocate(floats), std::ptrdiff_t(region.width) * 4};
}

}  // namespace tavorix
