/*
 * Composes and inverts affine maps and bounds rectangles under them, returning new values and
 * leaving the operands unchanged.
 */
#include "imaging/values/AffineTransform.h"

#include <algorithm>
#include <cmath>

namespace tavorix {

AffineTransform AffineTransform::rotation(double radians) {
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    return {c, s, -s, c, 0, 0};
}

// The matrix product n · this, so order matters: a shift by 1 then a scale by 2 sends x = 0 to 2,
// the reverse order to 1.
AffineTransform AffineTransform::then(const AffineTransform& n) const {
    return {n.a * a + n.c * b, n.b * a + n.d * b,          n.a * c + n.c * d,
            n.b * c + n.d * d, n.a * tx + n.c * ty + n.tx, n.b * tx + n.d * ty + n.ty};
}

AffineTransform AffineTransform::inverted() const {
    const double det = a * d - b * c;
    // A map that flattens the plane has no inverse; the identity is returned instead.
    if (det == 0)
        return {};
    const double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    // The offset is the negated translation taken through the inverse matrix: scale 2 with tx = 6
    // gives ia = 0.5 and an offset of −3.
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

Rect AffineTransform::apply(const Rect& r) const {
    if (r.isInfinite())
        return r;
    const Point p[4] = {apply(Point{r.minX(), r.minY()}), apply(Point{r.maxX(), r.minY()}),
                        apply(Point{r.minX(), r.maxY()}), apply(Point{r.maxX(), r.maxY()})};
    // Rotation or mirroring can make any corner the outermost, so all four are compared.
    double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Point& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace tavorix
