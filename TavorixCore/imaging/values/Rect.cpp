/*
 * Combines real-valued rectangles, treating infinite and empty ones before any edge arithmetic.
 */
#include "imaging/values/Rect.h"

#include <algorithm>
#include <cmath>

namespace tavorix {

Rect Rect::intersected(const Rect& other) const {
    // Handing back the other operand untouched keeps its size exact; recomputing it as a
    // difference of edges could round it.
    if (isInfinite())
        return other;
    if (other.isInfinite())
        return *this;
    const double x0 = std::max(x, other.x);
    const double y0 = std::max(y, other.y);
    const double x1 = std::min(maxX(), other.maxX());
    const double y1 = std::min(maxY(), other.maxY());
    if (x1 <= x0 || y1 <= y0)
        return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect Rect::united(const Rect& other) const {
    // An empty rectangle adds nothing, so its position must not stretch the union.
    if (isEmpty())
        return other;
    if (other.isEmpty())
        return *this;
    if (isInfinite() || other.isInfinite())
        return infinite();
    const double x0 = std::min(x, other.x);
    const double y0 = std::min(y, other.y);
    return {x0, y0, std::max(maxX(), other.maxX()) - x0, std::max(maxY(), other.maxY()) - y0};
}

Rect Rect::integral() const {
    if (isInfinite() || isEmpty())
        return *this;
    // From x 0.5 with width 1 the edges become 0 and 2, so the width is 2.
    const double x0 = std::floor(x);
    const double y0 = std::floor(y);
    return {x0, y0, std::ceil(maxX()) - x0, std::ceil(maxY()) - y0};
}

}  // namespace tavorix
