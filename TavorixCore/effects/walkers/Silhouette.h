#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "base/PixelBuffer.h"
#include "imaging/Point.h"
#include "imaging/Size.h"

namespace tavorix {

// The outline of the top of the person, read from the person mask: a polyline from the left
// of the frame over the shoulders and the head to the right, in the coordinates of the frame it
// was made for (y up). No points: no outline found yet.
class Silhouette {
public:
    // For an x position, the height the outline must reach at least, or nothing.
    using RaiseRule = std::function<std::optional<double>(double x)>;

    Silhouette() = default;
    explicit Silhouette(std::vector<Point> points) : points_(std::move(points)) {}

    const std::vector<Point>& points() const { return points_; }
    // The sum of the distances between successive points.
    double length() const;
    // The fraction of the path at its highest point (the first one on a tie).
    double top() const;
    // The point at fraction t (clamped to 0…1) of the points; needs at least two points.
    Point point(double t) const;

    // Reads the outline of `mask` (one channel, row 0 at the top) for a frame of `size`; false,
    // leaving the points as they were, when no outline can be found.
    bool update(const PixelBuffer& mask, Size size, const RaiseRule& raised);
    void clear() { points_.clear(); }

private:
    std::vector<Point> points_;
};

}  // namespace tavorix
