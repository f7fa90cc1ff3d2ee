/*
 * Limits a zoom and pan to their ranges, converts them to and from JSON, and turns them into an
 * affine map. Pan is a share of the overhang: ±1 moves the magnified picture by half of what the
 * zoom adds to its size, which brings its edge to the frame's edge.
 */
#include "imaging/recipe/Framing.h"

#include <QJsonValue>
#include <algorithm>
#include <cmath>

namespace tavorix {

namespace {

// A value that is not a number falls back to the default rather than passing through the
// clamp (every comparison with it is false).
double clamped(double value, double low, double high, double fallback) {
    if (std::isnan(value))
        return fallback;
    return std::clamp(value, low, high);
}

double clampedPan(double value) {
    return clamped(value, -1.0, 1.0, 0.0);
}

}  // namespace

Framing::Framing(double zoom, double x, double y)
    : zoom_(clamped(zoom, 1.0, maxZoom, 1.0)), x_(clampedPan(x)), y_(clampedPan(y)) {}

std::optional<Framing> Framing::fromJson(const QJsonObject& object) {
    const QJsonValue zoom = object.value(QLatin1String("zoom"));
    const QJsonValue x = object.value(QLatin1String("x"));
    const QJsonValue y = object.value(QLatin1String("y"));
    // A missing key yields an undefined value, which isDouble rejects too.
    const auto finite = [](const QJsonValue& value) {
        return value.isDouble() && std::isfinite(value.toDouble());
    };
    if (!finite(zoom) || !finite(x) || !finite(y))
        return std::nullopt;
    return Framing(Unclamped{}, zoom.toDouble(), x.toDouble(), y.toDouble());
}

QJsonObject Framing::toJson() const {
    return QJsonObject{
        {QLatin1String("zoom"), zoom_}, {QLatin1String("x"), x_}, {QLatin1String("y"), y_}};
}

Framing Framing::moved(double mx, double my) const {
    if (!(zoom_ > 1))
        return *this;
    // Inverts the shift made in transform: at zoom 2, a drag of 0.25 changes the pan by 0.5, which
    // moves the picture by a quarter of its width.
    const double factor = 2 / (zoom_ - 1);
    return Framing(zoom_, x_ + factor * mx, y_ + factor * my);
}

AffineTransform Framing::transform(const Rect& extent) const {
    const double k = zoom_;
    const double dx = x_ * extent.width * (k - 1) * 0.5;
    const double dy = y_ * extent.height * (k - 1) * 0.5;
    const double cx = extent.midX();
    const double cy = extent.midY();
    // For width 100 from 0, zoom 2 and x = 1, dx is 50 and the picture covers 0 to 200.
    return AffineTransform::translation(-cx, -cy)
        .then(AffineTransform::scale(k, k))
        .then(AffineTransform::translation(cx + dx, cy + dy));
}

}  // namespace tavorix
