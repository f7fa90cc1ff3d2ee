/*
 * Looks up pixels by drawing coordinates and finds the box that a drawing covers. Points go
 * through column() and row(), which shift by the origin and turn y over, while bounds() scans the
 * bitmap and converts back the other way.
 */
#include "support/DrawingProbe.h"

#include <algorithm>
#include <cmath>

namespace tavorix::testing {

// The fixed 32-bit format is what lets bounds() read scan lines as QRgb values.
DrawingProbe::DrawingProbe(QImage image, QPointF origin)
    : image_(image.convertToFormat(QImage::Format_ARGB32_Premultiplied)), origin_(origin) {}

int DrawingProbe::column(double x) const {
    return int(std::floor(origin_.x() + x));
}

int DrawingProbe::row(double y) const {
    // With height 10 and origin y 2, y = 0.5 gives floor(7.5), row 7.
    return int(std::floor(double(image_.height()) - origin_.y() - y));
}

int DrawingProbe::alpha(double x, double y) const {
    const int c = column(x);
    const int r = row(y);
    if (!image_.valid(c, r))
        return 0;
    return qAlpha(image_.pixel(c, r));
}

QColor DrawingProbe::colour(double x, double y) const {
    const int c = column(x);
    const int r = row(y);
    if (!image_.valid(c, r))
        return {};
    return image_.pixelColor(c, r);
}

std::optional<DrawingProbe::Bounds> DrawingProbe::bounds(int threshold) const {
    int left = image_.width();
    int right = -1;
    int top = image_.height();
    int bottom = -1;
    for (int r = 0; r < image_.height(); ++r) {
        const auto* line = reinterpret_cast<const QRgb*>(image_.constScanLine(r));
        for (int c = 0; c < image_.width(); ++c) {
            if (qAlpha(line[c]) < threshold)
                continue;
            left = std::min(left, c);
            right = std::max(right, c);
            top = std::min(top, r);
            bottom = std::max(bottom, r);
        }
    }
    // No pixel reached the threshold, so right still has its starting value.
    if (right < 0)
        return std::nullopt;
    const double height = image_.height();
    // Rows count downward from the top; the drawing's y grows upward from the origin.
    return Bounds{left - origin_.x(), height - (bottom + 1) - origin_.y(), right + 1 - origin_.x(),
                  height - top - origin_.y()};
}

}  // namespace tavorix::testing
