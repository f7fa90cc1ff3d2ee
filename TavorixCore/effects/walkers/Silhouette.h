#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "base/PixelBuffer.h"
#include "imaging/values/Point.h"
#include "imaging/values/Size.h"

namespace tavorix {

// The outline of the top of the person, read from the person mask: a polyline from the left
// of the frame over the shoulders and the head to the right, in the coordinates of the frame it
// was made for (y up). It leaves the frame sideways where the person touches an edge and goes
// down out of it where they do not. No points: no outline found yet; after an update, 240
// points evenly spaced by arc length, blended with the previous outline so that it follows the
// person smoothly.
class Silhouette {
public:
    static constexpr std::size_t pointCount = 240;
    // Columns in which the person must be seen for an outline: more than this.
    static constexpr std::size_t minimumColumns = 20;
    // How far beyond the frame the path's ends reach.
    static constexpr double overhang = 260;
    // How much of a new outline goes into the kept one each update.
    static constexpr double blend = 0.3;

    // For the stretch of frame from x0 to x1 that a sampled column stands for, the height the
    // outline must reach at least there, or nothing.
    using RaiseRule = std::function<std::optional<double>(double x0, double x1)>;

    Silhouette() = default;
    explicit Silhouette(std::vector<Point> points) : points_(std::move(points)) {}

    const std::vector<Point>& points() const { return points_; }
    // The sum of the distances between successive points.
    double length() const;
    // The fraction of the path at its highest point (the first one on a tie).
    double top() const;
    // The point at fraction t (clamped to 0…1) of the points; needs at least two points.
    Point point(double t) const;

    // Reads the outline of `mask` (one channel, row 0 at the top) for a frame of `size`, lifted
    // to at least what `raised` (if set) asks for over each sampled column's stretch of frame
    // (centred on it, as wide as the column spacing); false, leaving the points as
    // they were, when the mask cannot be read or shows the person in 20 sampled columns or fewer.
    // Every fourth column and every second row is examined; a column's top must be set 8 rows
    // further down too, so that specks are passed over.
    bool update(const PixelBuffer& mask, Size size, const RaiseRule& raised);

    // `count` points evenly spaced by arc length along `points`.
    static std::vector<Point> resample(const std::vector<Point>& points, std::size_t count);
    // Each point but the first two and the last two averaged with its two neighbours each side.
    static std::vector<Point> smooth(const std::vector<Point>& points);
    void clear() { points_.clear(); }

private:
    std::vector<Point> points_;
};

}  // namespace tavorix
