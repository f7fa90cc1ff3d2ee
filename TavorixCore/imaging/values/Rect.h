#pragma once

#include <limits>

#include "imaging/values/Point.h"
#include "imaging/values/Size.h"

namespace tavorix {

// A rectangle in y-up pixel coordinates: (x, y) is its bottom-left corner. The infinite
// rectangle is the extent of constant colours and clamped images.
struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    static Rect infinite() {
        constexpr double big = std::numeric_limits<double>::max() / 4;
        return {-big / 2, -big / 2, big, big};
    }
    static Rect ofSize(Size size) { return {0, 0, size.width, size.height}; }

    bool isInfinite() const { return width >= infinite().width || height >= infinite().height; }
    bool isEmpty() const { return !(width > 0) || !(height > 0); }
    double minX() const { return x; }
    double minY() const { return y; }
    double maxX() const { return x + width; }
    double maxY() const { return y + height; }
    double midX() const { return x + width / 2; }
    double midY() const { return y + height / 2; }
    Size size() const { return {width, height}; }
    bool contains(Point p) const { return p.x >= x && p.x < maxX() && p.y >= y && p.y < maxY(); }

    Rect intersected(const Rect& other) const;
    Rect united(const Rect& other) const;
    // The smallest rectangle of whole pixels that holds this one.
    Rect integral() const;
    Rect insetBy(double dx, double dy) const {
        return {x + dx, y + dy, width - 2 * dx, height - 2 * dy};
    }

    friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace tavorix
