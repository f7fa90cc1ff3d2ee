/*
 * Turns a person mask into a smooth outline running from left to right over the person, and
 * answers questions about it. `update` finds the highest person pixel of each sampled column,
 * extends both ends out of the frame, spaces the points evenly, smooths them and blends them into
 * the previous outline. The queries read the points that the last successful update left, so one
 * must have succeeded before `point` is called.
 */
#include "effects/walkers/Silhouette.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace tavorix {

namespace {

// The mask is examined in every fourth column and every second row; a mask value this high
// is the person.
constexpr int columnStep = 4;
constexpr int rowStep = 2;
// A set pixel counts only if the one this many rows below is set too, which leaves out small
// specks.
constexpr int speckRows = 8;
constexpr std::uint8_t set = 128;

}  // namespace

double Silhouette::length() const {
    double total = 0;
    for (std::size_t i = 1; i < points_.size(); ++i)
        total += std::hypot(points_[i].x - points_[i - 1].x, points_[i].y - points_[i - 1].y);
    return total;
}

// The highest point's place as a share of the point count, not of the length, so it can be passed
// to `point` as t. Among equals the first wins.
double Silhouette::top() const {
    if (points_.empty())
        return 0;
    std::size_t highest = 0;
    for (std::size_t i = 1; i < points_.size(); ++i) {
        if (points_[i].y > points_[highest].y)
            highest = i;
    }
    return double(highest) / std::max(double(points_.size()) - 1, 1.0);
}

// Needs at least two points, as size() - 2 is unsigned. With 5 points, t = 0.6 gives x = 2.4, so
// the result lies 0.4 of the way from point 2 to point 3; t = 1 gives i = 3 and f = 1, the last
// point.
Point Silhouette::point(double t) const {
    const double x = (double(points_.size()) - 1) * std::clamp(t, 0.0, 1.0);
    const std::size_t i = std::min(points_.size() - 2, std::size_t(x));
    const double f = x - double(i);
    return {points_[i].x + (points_[i + 1].x - points_[i].x) * f,
            points_[i].y + (points_[i + 1].y - points_[i].y) * f};
}

bool Silhouette::update(const PixelBuffer& mask, Size size, const RaiseRule& raised) {
    if (!mask || mask.format() != PixelBuffer::Format::OneComponent8 || !mask.data())
        return false;
    const int width = mask.width();
    const int height = mask.height();
    const double sx = size.width / width;
    const double sy = size.height / height;
    const double spacing = columnStep * sx;

    std::vector<Point> found;
    int lastColumn = 0;
    for (int c = 0; c < width; c += columnStep) {
        const double x = c * sx;
        std::optional<double> top;
        // The bound keeps r + speckRows inside the mask.
        for (int r = 0; r < height - speckRows; r += rowStep) {
            if (mask.row(r)[c] >= set && mask.row(r + speckRows)[c] >= set) {
                // Mask rows count from the top, the outline's y from the bottom.
                top = size.height - r * sy;
                break;
            }
        }
        // The rule is asked about the column's whole width and can raise the outline, or supply a
        // point where the mask has none.
        const std::optional<double> lift =
            raised ? raised(x - spacing / 2, x + spacing / 2) : std::nullopt;
        if (!top && !lift)
            continue;
        double y = top ? *top : *lift;
        if (lift)
            y = std::max(y, *lift);
        found.push_back({x, y});
        lastColumn = c;
    }
    // Returning before `points_` is touched keeps the previous outline.
    if (found.size() <= minimumColumns)
        return false;

    const Point first = found.front();
    const Point last = found.back();
    // A person who reaches the left edge is continued sideways out of the frame; otherwise the
    // outline drops below it.
    found.insert(found.begin(),
                 first.x < 10 ? Point{-overhang, first.y} : Point{first.x, -overhang});
    // The person reaches the right edge when the last sampled column shows them: on a coarse
    // mask (256 columns for 1920 pixels) that column lies more than 20 pixels inside the frame.
    const bool rightEdge = last.x > size.width - 20 || lastColumn + columnStep >= width;
    found.push_back(rightEdge ? Point{size.width + overhang, last.y} : Point{last.x, -overhang});

    // Columns may have been skipped, and steep sides leave wide gaps between points; even spacing
    // lets the smoothing act alike along the whole outline.
    std::vector<Point> outline = resample(found, pointCount);
    for (int pass = 0; pass < 3; ++pass)
        outline = smooth(outline);
    // Points are blended by index, which works because each outline is resampled to the same
    // count. On the first update nothing is kept and the new outline is taken whole.
    const std::size_t kept = std::min(points_.size(), outline.size());
    for (std::size_t i = 0; i < kept; ++i) {
        outline[i] = {points_[i].x + (outline[i].x - points_[i].x) * blend,
                      points_[i].y + (outline[i].y - points_[i].y) * blend};
    }
    points_ = std::move(outline);
    return true;
}

std::vector<Point> Silhouette::resample(const std::vector<Point>& points, std::size_t count) {
    if (count == 0 || points.empty())
        return {};
    std::vector<double> distance(points.size(), 0.0);
    for (std::size_t i = 1; i < points.size(); ++i) {
        distance[i] = distance[i - 1] +
                      std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
    }
    const double total = distance.back();
    const std::size_t segments = points.size() - 1;
    std::vector<Point> result;
    result.reserve(count);
    std::size_t j = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (segments == 0) {
            result.push_back(points.front());
            continue;
        }
        const double target = count > 1 ? double(i) * total / double(count - 1) : 0;
        // Targets only grow, so j never has to go back. For distances 0, 3, 10 and count 3 the
        // middle target is 5, which moves j to 1 and gives f = 2/7.
        while (j + 1 < segments && target > distance[j + 1])
            ++j;
        const double span = distance[j + 1] - distance[j];
        // Coinciding points have a span of 0 and must not be divided by; the minimum stops
        // rounding from overshooting the last point.
        const double f = span > 0 ? std::min((target - distance[j]) / span, 1.0) : 0;
        result.push_back({points[j].x + (points[j + 1].x - points[j].x) * f,
                          points[j].y + (points[j + 1].y - points[j].y) * f});
    }
    return result;
}

std::vector<Point> Silhouette::smooth(const std::vector<Point>& points) {
    std::vector<Point> result = points;
    // Averages five neighbours, read from the input so that finished points do not feed into later
    // ones. The first and last two points stay as they are, which holds the ends outside the
    // frame.
    for (std::size_t i = 2; i + 2 < points.size(); ++i) {
        double x = 0;
        double y = 0;
        for (std::size_t k = i - 2; k <= i + 2; ++k) {
            x += points[k].x;
            y += points[k].y;
        }
        result[i] = {x / 5, y / 5};
    }
    return result;
}

}  // namespace tavorix
