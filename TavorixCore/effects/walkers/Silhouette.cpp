#include "effects/walkers/Silhouette.h"

#include <algorithm>
#include <cmath>

namespace tavorix {

double Silhouette::length() const {
    double total = 0;
    for (std::size_t i = 1; i < points_.size(); ++i)
        total += std::hypot(points_[i].x - points_[i - 1].x, points_[i].y - points_[i - 1].y);
    return total;
}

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

Point Silhouette::point(double t) const {
    const double x = (double(points_.size()) - 1) * std::clamp(t, 0.0, 1.0);
    const std::size_t i = std::min(points_.size() - 2, std::size_t(x));
    const double f = x - double(i);
    return {points_[i].x + (points_[i + 1].x - points_[i].x) * f,
            points_[i].y + (points_[i + 1].y - points_[i].y) * f};
}

// The program does not read outlines from masks yet: no outline is ever found, so the walker
// is not drawn and does not move.
bool Silhouette::update(const PixelBuffer&, Size, const RaiseRule&) {
    return false;
}

}  // namespace tavorix
