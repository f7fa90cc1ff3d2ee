#include "effects/Figure.h"

#include <algorithm>

namespace tavorix {

Figure::Figure(Image head, const std::vector<std::optional<double>>& profile, Point origin,
               AffineTransform placement)
    : head_(std::move(head)), placement_(placement) {
    // Each profile entry covers its column up to the next one: a flat piece at its height,
    // placed (scaled, turned, moved) like the picture.
    for (std::size_t i = 0; i < profile.size(); ++i) {
        if (!profile[i])
            continue;
        const double x = double(i) * profileStep;
        const double y = origin.y + *profile[i];
        outline_.push_back(
            {placement.apply(Point{x, y}), placement.apply(Point{x + profileStep, y})});
    }
}

std::optional<Image> Figure::head() const {
    if (!head_)
        return std::nullopt;
    return head_->transformed(placement_);
}

Image Figure::mask(const Image& person, const AffineTransform& view) const {
    const Image seen = view.isIdentity() ? person : person.transformed(view);
    if (!head_)
        return seen;
    // The head's alpha as white: (A, A, A, A) premultiplied, so that over the opaque mask the
    // red becomes A + m·(1 − A).
    const Image coverage =
        head_->transformed(placement_.then(view), !view.isIdentity())
            .colorMatrix({0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}, {1, 1, 1, 0});
    return coverage.composited(seen).cropped(view.apply(person.extent()));
}

std::optional<double> Figure::top(double x0, double x1, double frameHeight) const {
    std::optional<double> highest;
    for (const Edge& edge : outline_) {
        const double left = std::min(edge.from.x, edge.to.x);
        const double right = std::max(edge.from.x, edge.to.x);
        // Each piece covers [left, right); a stretch of no width is a point.
        const bool meets = x0 < x1 ? left < x1 && x0 < right : left <= x0 && x0 < right;
        if (!meets)
            continue;
        // A straight piece is highest at one end of the part that lies in the stretch.
        for (const double x : {std::clamp(x0, left, right), std::clamp(x1, left, right)}) {
            const double y = edge.from.y + (edge.to.y - edge.from.y) * (x - edge.from.x) /
                                               (edge.to.x - edge.from.x);
            highest = std::max(highest.value_or(y), y);
        }
    }
    if (!highest)
        return std::nullopt;
    return std::min(frameHeight - topMargin, *highest);
}

}  // namespace tavorix
