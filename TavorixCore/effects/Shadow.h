#pragma once

#include <QImage>
#include <QPointF>

namespace tavorix {

// The shadow a drawing casts: moved by `offset` (y up), blurred by `blur` and tinted black at
// `alpha`, beneath the drawing.
struct Shadow {
    QPointF offset;
    double blur = 0;
    double alpha = 0;

    // The shadow of `layer` (premultiplied RGBA, of the same size): its alpha blurred with a
    // Gaussian of standard deviation blur / 2 (what a drawing library's shadow blur radius
    // means, as in a canvas's shadow blur), scaled by `alpha` and moved by `offset`; black.
    QImage of(const QImage& layer) const;
};

}  // namespace tavorix
