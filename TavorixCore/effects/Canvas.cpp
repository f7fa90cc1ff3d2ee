#include "effects/Canvas.h"

#include <QPen>

namespace tavorix {

std::optional<QImage> Canvas::bitmap(QSize size, QPointF origin,
                                     const std::optional<Shadow>& shadow,
                                     const std::function<void(Canvas&)>& draw) {
    QImage layer(size, QImage::Format_ARGB32_Premultiplied);
    if (layer.isNull())
        return std::nullopt;
    layer.fill(Qt::transparent);
    {
        QPainter painter(&layer);
        prepare(painter, size.height(), origin);
        Canvas canvas(painter);
        draw(canvas);
    }
    if (!shadow)
        return layer;
    // The whole drawing is one layer: its shadow goes beneath it, and shows through its holes.
    QImage picture = shadow->of(layer);
    if (picture.isNull())
        return std::nullopt;
    QPainter painter(&picture);
    painter.drawImage(0, 0, layer);
    return picture;
}

void Canvas::prepare(QPainter& painter, int height, QPointF origin) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(origin.x(), double(height) - origin.y());
    painter.scale(1, -1);
    QPen pen = painter.pen();
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
}

QPainterPath Canvas::polygonPath(std::initializer_list<QPointF> points) {
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(points)));
    path.closeSubpath();
    return path;
}

QPainterPath Canvas::ellipsePath(double x, double y, double width, double height) {
    QPainterPath path;
    path.addEllipse(QRectF(x, y, width, height));
    return path;
}

QPainterPath Canvas::roundedRectPath(double x, double y, double width, double height,
                                     double radius) {
    QPainterPath path;
    path.addRoundedRect(QRectF(x, y, width, height), radius, radius);
    return path;
}

void Canvas::fill(const QPainterPath& path, const QColor& colour) {
    painter_.fillPath(path, colour);
}

void Canvas::stroke(const QPainterPath& path, const QColor& colour, double width,
                    Qt::PenCapStyle cap) {
    painter_.strokePath(path, QPen(colour, width, Qt::SolidLine, cap, Qt::RoundJoin));
}

void Canvas::fillAndStroke(const QPainterPath& path, const QColor& colour, double width) {
    painter_.save();
    painter_.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter_.setBrush(colour);
    painter_.drawPath(path);
    painter_.restore();
}

void Canvas::polygon(std::initializer_list<QPointF> points, const QColor& colour, double width) {
    fillAndStroke(polygonPath(points), colour, width);
}

void Canvas::ellipse(double x, double y, double width, double height, const QColor& colour) {
    fill(ellipsePath(x, y, width, height), colour);
}

void Canvas::roundedRect(double x, double y, double width, double height, double radius,
                         const QColor& colour) {
    fill(roundedRectPath(x, y, width, height, radius), colour);
}

void Canvas::line(QPointF from, QPointF to, const QColor& colour, double width,
                  Qt::PenCapStyle cap) {
    QPainterPath path(from);
    path.lineTo(to);
    stroke(path, colour, width, cap);
}

void Canvas::hole(const QPainterPath& path) {
    painter_.save();
    painter_.setCompositionMode(QPainter::CompositionMode_Clear);
    painter_.fillPath(path, Qt::black);
    painter_.restore();
}

void Canvas::mirrored(const std::function<void()>& part) {
    part();
    painter_.save();
    painter_.scale(-1, 1);
    part();
    painter_.restore();
}

void Canvas::raised(double dy, const std::function<void()>& part) {
    painter_.save();
    painter_.translate(0, dy);
    part();
    painter_.restore();
}

}  // namespace tavorix
