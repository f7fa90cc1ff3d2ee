/*
 * Turns real-valued rectangles into whole-pixel ones and combines the latter by working on their
 * edges, then converting these back into origin and size. A result without area becomes the
 * all-zero default rectangle, except in united, which hands back the other operand when one is
 * empty.
 */
#include "imaging/values/PixelRect.h"

#include <algorithm>
#include <cmath>

namespace tavorix {

namespace {

// Clamping happens while the value is still a double, because converting a double outside int's
// range is undefined.
int clampedCoordinate(double v) {
    return int(std::clamp(v, double(-PixelRect::limit), double(PixelRect::limit)));
}

}  // namespace

PixelRect PixelRect::covering(const Rect& r) {
    if (r.isEmpty())
        return {};
    if (r.isInfinite())
        return {-limit, -limit, 2 * limit, 2 * limit};
    const int x0 = clampedCoordinate(std::floor(r.minX()));
    const int y0 = clampedCoordinate(std::floor(r.minY()));
    const int x1 = clampedCoordinate(std::ceil(r.maxX()));
    const int y1 = clampedCoordinate(std::ceil(r.maxY()));
    // A rectangle lying wholly beyond the limit has both edges clamped to the same value and so
    // ends up empty.
    if (x1 <= x0 || y1 <= y0)
        return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

PixelRect PixelRect::intersected(const PixelRect& o) const {
    const int x0 = std::max(x, o.x);
    const int y0 = std::max(y, o.y);
    const int x1 = std::min(maxX(), o.maxX());
    const int y1 = std::min(maxY(), o.maxY());
    if (x1 <= x0 || y1 <= y0)
        return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

PixelRect PixelRect::united(const PixelRect& o) const {
    if (isEmpty())
        return o;
    if (o.isEmpty())
        return *this;
    const int x0 = std::min(x, o.x);
    const int y0 = std::min(y, o.y);
    return {x0, y0, std::max(maxX(), o.maxX()) - x0, std::max(maxY(), o.maxY()) - y0};
}

PixelRect PixelRect::outset(int dx, int dy) const {
    if (isEmpty())
        return {};
    // Negative amounts shrink: a width of 4 with dx -2 leaves x0 equal to x1, so nothing remains.
    const int x0 = std::max(x - dx, -2 * limit);
    const int y0 = std::max(y - dy, -2 * limit);
    const int x1 = std::min(maxX() + dx, 2 * limit);
    const int y1 = std::min(maxY() + dy, 2 * limit);
    if (x1 <= x0 || y1 <= y0)
        return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace tavorix
