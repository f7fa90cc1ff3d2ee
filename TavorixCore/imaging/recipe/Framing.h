#pragma once

#include <QJsonObject>
#include <optional>

#include "imaging/recipe/Image.h"
#include "imaging/values/AffineTransform.h"
#include "imaging/values/Rect.h"

namespace tavorix {

// How a background picture that already fills the output is placed: its magnification about
// the centre and which part of the magnified picture shows. A value type; the default framing
// (zoom 1, x 0, y 0) leaves a picture untouched.
class Framing {
public:
    static constexpr double maxZoom = 3;

    Framing() = default;
    // Clamps zoom into [1, maxZoom] and x, y into [−1, 1]; a value that is not a number takes its
    // default (zoom 1, pan 0). Every framing built from user input comes through here.
    Framing(double zoom, double x, double y);

    // The JSON form {"zoom", "x", "y"}. Decoding needs all three as finite numbers and keeps
    // them as stored, unclamped; none otherwise.
    static std::optional<Framing> fromJson(const QJsonObject& object);
    QJsonObject toJson() const;

    double zoom() const { return zoom_; }
    // Horizontal pan: −1 shows the right edge of the magnified picture, +1 its left edge.
    double x() const { return x_; }
    // Vertical pan (y up): −1 shows the top edge, +1 the bottom edge.
    double y() const { return y_; }

    // The framing after a drag of (mx, my) fractions of the frame (my upward), so that the
    // picture follows the pointer one to one. Without magnification nothing moves.
    Framing moved(double mx, double my) const;

    // The map from source points to framed points for a picture whose extent is `extent`:
    // magnify by zoom about its centre, then shift by the pan.
    AffineTransform transform(const Rect& extent) const;

    // The picture framed and cut back to its own extent; with zoom ≤ 1 the very same picture.
    Image apply(const Image& image) const {
        if (!(zoom_ > 1))
            return image;
        const Rect extent = image.extent();
        return image.transformed(transform(extent)).cropped(extent);
    }

    friend bool operator==(const Framing&, const Framing&) = default;

private:
    struct Unclamped {};
    Framing(Unclamped, double zoom, double x, double y) : zoom_(zoom), x_(x), y_(y) {}

    double zoom_ = 1;
    double x_ = 0;
    double y_ = 0;
};

}  // namespace tavorix
