#pragma once

#include <cstddef>

#include "imaging/values/PixelRect.h"

namespace tavorix {

// A view of premultiplied RGBA float pixels (four floats a pixel, 1 = 255) over a pixel
// rectangle. Rows go upward: the row of y + 1 follows the row of y by `stride` floats. The
// memory belongs to whoever made the view (a render's scratch arena or a materialised node).
struct Tile {
    PixelRect rect;
    float* data = nullptr;      // pixel (rect.x, rect.y)
    std::ptrdiff_t stride = 0;  // floats from one row to the next

    // The first pixel of row y (absolute coordinates).
    float* row(int y) const { return data + std::ptrdiff_t(y - rect.y) * stride; }
    float* at(int x, int y) const { return row(y) + std::ptrdiff_t(x - rect.x) * 4; }
    // The same memory seen over a part of the rectangle.
    Tile sub(const PixelRect& r) const { return {r, at(r.x, r.y), stride}; }
    // The same memory seen under other coordinates (moved by dx, dy).
    Tile relabelled(int dx, int dy) const { return {rect.shifted(dx, dy), data, stride}; }

    void clear() const;
    // Copies the overlap of source into this view.
    void copyFrom(const Tile& source) const;
};

}  // namespace tavorix
