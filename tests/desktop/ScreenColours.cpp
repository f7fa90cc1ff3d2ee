#include "ScreenColours.h"

#include <algorithm>
#include <cstdlib>

namespace tavorix::testing::ScreenColours {

bool matches(QRgb pixel, const QColor& colour, int tolerance) {
    return std::abs(qRed(pixel) - colour.red()) <= tolerance &&
           std::abs(qGreen(pixel) - colour.green()) <= tolerance &&
           std::abs(qBlue(pixel) - colour.blue()) <= tolerance;
}

QRect boundsOf(const QImage& picture, const QRect& area, const QColor& colour, int tolerance) {
    QRect found;
    const QRect inside = area.intersected(picture.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (matches(picture.pixel(x, y), colour, tolerance))
                found |= QRect(x, y, 1, 1);
        }
    }
    return found;
}

int countOf(const QImage& picture, const QRect& area, const QColor& colour, int tolerance) {
    int count = 0;
    const QRect inside = area.intersected(picture.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += matches(picture.pixel(x, y), colour, tolerance) ? 1 : 0;
    }
    return count;
}

double ringAround(const QImage& picture, const QRect& control) {
    // The corners are rounded: only the straight parts of the frame are read.
    const int corner = 12;
    int samples = 0;
    int mint = 0;
    auto probe = [&](int x, int y, int dx, int dy) {
        ++samples;
        for (int d = 1; d <= 4; ++d) {
            const QPoint point(x + dx * d, y + dy * d);
            if (picture.rect().contains(point) &&
                matches(picture.pixel(point), ScreenColours::mint, 24)) {
                ++mint;
                return;
            }
        }
    };
    for (int x = control.left() + corner; x <= control.right() - corner; ++x) {
        probe(x, control.top(), 0, -1);
        probe(x, control.bottom(), 0, 1);
    }
    for (int y = control.top() + corner; y <= control.bottom() - corner; ++y) {
        probe(control.left(), y, -1, 0);
        probe(control.right(), y, 1, 0);
    }
    return samples == 0 ? 0 : double(mint) / samples;
}

ButtonRow readButtonRow(const QImage& picture, const QRect& row, const std::vector<QColor>& fills,
                        const QColor& background) {
    // Rows clear of the corners' rounding (radius 8).
    const int top = row.top() + 9;
    const int bottom = row.bottom() - 9;
    const int height = bottom - top + 1;
    auto share = [&](int x, auto&& test) {
        int hits = 0;
        for (int y = top; y <= bottom; ++y)
            hits += test(picture.pixel(x, y)) ? 1 : 0;
        return double(hits) / height;
    };
    auto isFill = [&](QRgb pixel) {
        return std::any_of(fills.begin(), fills.end(),
                           [&](const QColor& fill) { return matches(pixel, fill, 6); });
    };
    auto isBackground = [&](QRgb pixel) { return matches(pixel, background, 6); };

    // A column is background when nearly all of it is; a pure fill column is a button's
    // padding, free of its label. Buttons are the runs between background columns; a label
    // that spills reaches into the background and leaves a run ending in a label column.
    ButtonRow read;
    read.labelsInside = true;
    int start = -1;
    for (int x = row.left(); x <= row.right() + 1; ++x) {
        const bool gap = x > row.right() || share(x, isBackground) > 0.95;
        if (!gap && start < 0)
            start = x;
        if (gap && start >= 0) {
            const int end = x - 1;
            // Edges: allow one or two blended columns before the padding.
            auto padded = [&](int from, int step) {
                for (int i = 0; i < 3; ++i) {
                    const int column = from + step * i;
                    if (column >= start && column <= end && share(column, isFill) > 0.95)
                        return true;
                }
                return false;
            };
            if (end - start >= 8) {
                read.buttons.push_back(QRect(start, row.top(), end - start + 1, row.height()));
                if (!padded(start, 1) || !padded(end, -1))
                    read.labelsInside = false;
            } else {
                // A sliver of label between buttons.
                read.labelsInside = false;
            }
            start = -1;
        }
    }
    return read;
}

}  // namespace tavorix::testing::ScreenColours
