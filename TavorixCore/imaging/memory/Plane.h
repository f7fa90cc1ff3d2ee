#pragma once

#include <cstddef>

#include "imaging/values/PixelRect.h"

namespace tavorix {

// A view of one float channel (1 = 255) over a pixel rectangle, rows going upward; the
// one-channel counterpart of Tile, used where only a mask's red is read.
struct Plane {
    PixelRect rect;
    float* data = nullptr;      // pixel (rect.x, rect.y)
    std::ptrdiff_t stride = 0;  // floats from one row to the next

    float* row(int y) const { return data + std::ptrdiff_t(y - rect.y) * stride; }
    float* at(int x, int y) const { return row(y) + (x - rect.x); }
    Plane sub(const PixelRect& r) const { return {r, at(r.x, r.y), stride}; }
    Plane relabelled(int dx, int dy) const { return {rect.shifted(dx, dy), data, stride}; }

    void clear() const;
    void copyFrom(const Plane& source) const;
};

}  // namespace tavorix
