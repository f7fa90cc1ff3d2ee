#pragma once

#include <optional>
#include <vector>

#include "imaging/AffineTransform.h"
#include "imaging/Image.h"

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
    // `head` is the head picture as placed in the frame; `profile` its top outline in its own
    // space (one entry per `profileStep` columns from its left edge, the height above
    // `origin`), and `placement` the transform that placed it.
    Figure(Image head, const std::vector<std::optional<double>>& profile, Point origin,
           AffineTransform placement);

    // The head picture as placed in the frame, or none.
    const std::optional<Image>& head() const { return head_; }
    // `person` (a mask picture, red = person) with the head's coverage added; `person` itself
    // when no head is drawn.
    Image mask(const Image& person) const;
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
    std::vector<Edge> outline_;
};

}  // namespace tavorix
