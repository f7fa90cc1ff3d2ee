#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <optional>

namespace tavorix::testing {

// Reads a drawing's bitmap in its own y-up drawing space, whose origin lies at `origin` from
// the bitmap's bottom left.
class DrawingProbe {
public:
    // A box in drawing space, y up.
    struct Bounds {
        double left = 0;
        double bottom = 0;
        double right = 0;
        double top = 0;
    };

    DrawingProbe(QImage image, QPointF origin);

    const QImage& image() const { return image_; }
    // Alpha (0…255) of the pixel under the drawing point; 0 outside the bitmap.
    int alpha(double x, double y) const;
    // The unpremultiplied colour of the pixel under the drawing point.
    QColor colour(double x, double y) const;
    // The drawing-space box of the pixels with alpha of at least `threshold` (pixel edges, so
    // a shape from x0 to x1 gives x0…x1); none when there are none.
    std::optional<Bounds> bounds(int threshold) const;

private:
    // The pixel column and row under a drawing point.
    int column(double x) const;
    int row(double y) const;

    QImage image_;
    QPointF origin_;
};

}  // namespace tavorix::testing
