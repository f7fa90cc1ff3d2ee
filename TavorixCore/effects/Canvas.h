#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <functional>
#include <initializer_list>
#include <optional>

#include "effects/Shadow.h"

namespace tavorix {

// The program's vector drawings (costumes, walkers): a painter in a y-up drawing space with the
// shapes those drawings are made of. Every stroke has round caps and joins unless it says
// otherwise; ellipses and rectangles are given by their lower-left corner, width and height.
// The canvas borrows the painter and leaves its state as it found it.
class Canvas {
public:
    explicit Canvas(QPainter& painter) : painter_(painter) {}

    // A bitmap of `size` (premultiplied RGBA, transparent) whose drawing origin is at `origin`
    // from its bottom left, y up, antialiased, drawn by `draw`; with a shadow, the whole drawing
    // is one layer that casts it. None when the bitmap cannot be made.
    static std::optional<QImage> bitmap(QSize size, QPointF origin,
                                        const std::optional<Shadow>& shadow,
                                        const std::function<void(Canvas&)>& draw);
    // Prepares `painter` on a bitmap of `height` rows: origin at `origin` from the bottom left,
    // y up, antialiased, round caps and joins.
    static void prepare(QPainter& painter, int height, QPointF origin);

    // An sRGB colour of components 0…1.
    static QColor srgb(double red, double green, double blue, double alpha = 1) {
        return QColor::fromRgbF(float(red), float(green), float(blue), float(alpha));
    }
    static QPainterPath polygonPath(std::initializer_list<QPointF> points);
    static QPainterPath ellipsePath(double x, double y, double width, double height);
    static QPainterPath roundedRectPath(double x, double y, double width, double height,
                                        double radius);

    QPainter& painter() { return painter_; }

    void fill(const QPainterPath& path, const QColor& colour);
    void stroke(const QPainterPath& path, const QColor& colour, double width,
                Qt::PenCapStyle cap = Qt::RoundCap);
    // Filled and stroked in one colour, in one pass.
    void fillAndStroke(const QPainterPath& path, const QColor& colour, double width);
    // A closed polygon through `points`, filled and stroked in `colour` with `width`.
    void polygon(std::initializer_list<QPointF> points, const QColor& colour, double width);
    void ellipse(double x, double y, double width, double height, const QColor& colour);
    void roundedRect(double x, double y, double width, double height, double radius,
                     const QColor& colour);
    void line(QPointF from, QPointF to, const QColor& colour, double width,
              Qt::PenCapStyle cap = Qt::RoundCap);
    // Erases what lies beneath `path`, so that what is under the picture shows through.
    void hole(const QPainterPath& path);

    // Draws `part` for the right side, then once more with the x axis mirrored.
    void mirrored(const std::function<void()>& part);
    // Draws `part` moved by `dy` upward.
    void raised(double dy, const std::function<void()>& part);

private:
    QPainter& painter_;
};

}  // namespace tavorix
