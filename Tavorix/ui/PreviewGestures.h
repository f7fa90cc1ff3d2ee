#pragma once

#include <QPointF>
#include <QSizeF>

namespace tavorix {

// How pointer input on the preview becomes framing steps.
namespace PreviewGestures {

// A drag of `movement` view pixels (y downward, as Qt reports it) on a view of `size`: the
// movement as fractions of the view, y upward; x negated when the picture is shown mirrored.
QPointF dragStep(QPointF movement, QSizeF size, bool mirrored);

// A zoom step from a wheel event: precise (touchpad) deltas in pixels count 0.004 a pixel,
// line-based wheels 0.05 a line (one notch is 120 eighths of a degree).
double wheelStep(QPointF pixelDelta, QPointF angleDelta);

}  // namespace PreviewGestures

}  // namespace tavorix
