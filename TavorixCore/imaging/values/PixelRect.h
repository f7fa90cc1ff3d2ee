#pragma once

#include <cstdint>

#include "imaging/values/Rect.h"

namespace tavorix {

// A rectangle of whole pixels in the y-up pixel grid: pixel (i, j) covers [i, i+1] × [j, j+1].
// Infinite extents map onto a very large but finite rectangle.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    static constexpr int limit = 1 << 28;

    // The smallest pixel rectangle holding r (empty for an empty r).
    static PixelRect covering(const Rect& r);

    bool isEmpty() const { return width <= 0 || height <= 0; }
    int maxX() const { return x + width; }
    int maxY() const { return y + height; }
    std::int64_t area() const { return isEmpty() ? 0 : std::int64_t(width) * height; }
    Rect rect() const { return {double(x), double(y), double(width), double(height)}; }

    PixelRect intersected(const PixelRect& other) const;
    PixelRect united(const PixelRect& other) const;
    PixelRect outset(int dx, int dy) const;
    PixelRect shifted(int dx, int dy) const { return {x + dx, y + dy, width, height}; }
    bool contains(const PixelRect& other) const {
        return other.isEmpty() ||
               (other.x >= x && other.y >= y && other.maxX() <= maxX() && other.maxY() <= maxY());
    }

    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

}  // namespace tavorix
