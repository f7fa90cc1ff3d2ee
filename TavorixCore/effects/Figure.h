#pragma once

#include <optional>
#include <vector>

#include "imaging/recipe/Image.h"
#include "imaging/values/AffineTransform.h"

namespace tavorix {

// The person together with the costume's head as it is drawn over them in one frame: the
// outline the lights glow around, the clones cut out, the cartoon inks and the walker climbs.
// The costume's body is kept inside the person mask when it is drawn, so only the head reaches
// beyond the person. Without a head drawn the figure is the person.
class Figure {
public:
    // The head never lifts the walker's path closer than this to the frame's top.
    static constexpr double topMargin = 150;
    // Columns of the head picture per profile entry.
    static constexpr double profileStep = 10;

    // The person alone.
    Figure() = default;
    // `head` is the head picture in its own space, `placement` the transform that places it in
    // the frame; `profile` its top outline (one entry per `profileStep` columns from its left
    // edge, the height above `origin`).
    Figure(Image head, const std::vector<std::optional<double>>& profile, Point origin,
           AffineTransform placement);

    // The head picture as placed in the frame, or none.
    std::optional<Image> head() const;
    // `person` (a mask picture, red = person) with the head's coverage added, both seen through
    // `view`; when it shrinks, the head is resampled through a low-pass filter. `person` itself
    // when no head is drawn and the view is the identity.
    Image mask(const Image& person, const AffineTransform& view = {}) const;
    // The height the outline must reach somewhere between x0 and x1 (at x0 alone when they are
    // equal) to pass over the head as placed, turned with the face; never above
    // frameHeight − 150, nothing where the head does not reach.
    std::optional<double> top(double x0, double x1, double frameHeight) const;

private:
    // A piece of the head's top outline, in frame coordinates.
    struct Edge {
        Point from;
        Point to;
    };

    std::optional<Image> head_;
    AffineTransform placement_;
    std::vector<Edge> outline_;
};

}  // namespace tavorix
