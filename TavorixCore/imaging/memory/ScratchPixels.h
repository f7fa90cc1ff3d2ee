#pragma once

#include "imaging/memory/Plane.h"
#include "imaging/memory/Tile.h"
#include "imaging/values/PixelRect.h"

namespace tavorix {

// Pixels in the calling thread's scratch arena (valid until the enclosing ScratchArena::Scope
// ends), for the tiles and planes an evaluation makes.
class ScratchPixels {
public:
    // The tile a computation writes into: the destination when given, else new scratch.
    static Tile output(const PixelRect& region, const Tile* destination);
    static Tile allocate(const PixelRect& region);
    static Plane output(const PixelRect& region, const Plane* destination);
    static Plane allocatePlane(const PixelRect& region);
};

}  // namespace tavorix
