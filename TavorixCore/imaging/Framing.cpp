#include "imaging/Framing.h"

#include <QJsonValue>
#include <algorithm>

namespace tavorix {

namespace {

double clampedPan(double value) {
    return std::clamp(value, -1.0, 1.0);
}

}  // namespace

Framing::Framing(double zoom, double x, double y)
    : zoom_(std::clamp(zoom, 1.0, maxZoom)), x_(clampedPan(x)), y_(clampedPan(y)) {}

std::optional<Framing> Framing::fromJson(const QJsonObject& object) {
    const QJsonValue zoom = object.value(QLatin1String("zoom"));
    const QJsonValue x = object.value(QLatin1String("x"));
    const QJsonValue y = object.value(QLatin1String("y"));
    if (!zoom.isDouble() || !x.isDouble() || !y.isDouble())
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
    const double factor = 2 / (zoom_ - 1);
    return Framing(zoom_, x_ + factor * mx, y_ + factor * my);
}

AffineTransform Framing::transform(const Rect& extent) const {
    const double k = zoom_;
    const double dx = x_ * extent.width * (k - 1) * 0.5;
    const double dy = y_ * extent.height * (k - 1) * 0.5;
    const double cx = extent.midX();
    const double cy = extent.midY();
    return AffineTransform::translation(-cx, -cy)
        .then(AffineTransform::scale(k, k))
        .then(AffineTransform::translation(cx + dx, cy + dy));
}

}  // namespace tavorix
