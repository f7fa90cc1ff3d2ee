#include "ui/PreviewGestures.h"

namespace tavorix::PreviewGestures {

QPointF dragStep(QPointF movement, QSizeF size, bool mirrored) {
    if (!(size.width() > 0) || !(size.height() > 0))
        return {};
    const double mx = movement.x() / size.width();
    const double my = -movement.y() / size.height();
    return {mirrored ? -mx : mx, my};
}

double wheelStep(QPointF pixelDelta, QPointF angleDelta) {
    if (!pixelDelta.isNull())
        return pixelDelta.y() * 0.004;
    return angleDelta.y() / 120.0 * 0.05;
}

}  // namespace tavorix::PreviewGestures
