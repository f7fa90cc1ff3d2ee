#pragma once

#include <QImage>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "base/PixelBuffer.h"
#include "imaging/exec/RenderContext.h"
#include "imaging/plan/RuleTable.h"
#include "imaging/recipe/Image.h"

namespace tavorix::testing {

struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

// A BGRA buffer whose pixel (x, y) (y-up, as images see it) is fill(x, y), premultiplied.
inline PixelBuffer makeBuffer(int width, int height, const std::function<Rgba(int, int)>& fill) {
    PixelBuffer buffer = *PixelBuffer::create(width, height, PixelBuffer::Format::BGRA8);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = buffer.row(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const Rgba c = fill(x, y);
            row[x * 4 + 0] = std::uint8_t(c.b);
            row[x * 4 + 1] = std::uint8_t(c.g);
            row[x * 4 + 2] = std::uint8_t(c.r);
            row[x * 4 + 3] = std::uint8_t(c.a);
        }
    }
    return buffer;
}

inline PixelBuffer makeMask(int width, int height, const std::function<int(int, int)>& value) {
    PixelBuffer buffer = *PixelBuffer::create(width, height, PixelBuffer::Format::OneComponent8);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = buffer.row(height - 1 - y);
        for (int x = 0; x < width; ++x)
            row[x] = std::uint8_t(value(x, y));
    }
    return buffer;
}

// Random premultiplied colours over width × height.
inline PixelBuffer randomFrame(int width, int height, unsigned seed) {
    std::mt19937 random(seed);
    return makeBuffer(width, height, [&](int, int) {
        const int a = std::uniform_int_distribution<int>(0, 255)(random);
        std::uniform_int_distribution<int> colour(0, a);
        return Rgba{colour(random), colour(random), colour(random), a};
    });
}

// Blocks of person (255), of room (0) and of random values, as the edge of a person has.
inline PixelBuffer randomMask(int width, int height, unsigned seed) {
    std::mt19937 random(seed);
    return makeMask(width, height, [&](int x, int y) {
        const int block = (x / 4 + y / 3) % 3;
        return block == 0   ? 255
               : block == 1 ? 0
                            : std::uniform_int_distribution<int>(0, 255)(random);
    });
}

// Rendered pixels of bounds (with the given rewrite rules), read back with y-up coordinates
// relative to the bounds' origin.
class Pixels {
public:
    Pixels(const Image& image, const Rect& bounds)
        : bitmap_(RenderContext::renderBitmap(image, bounds)) {}
    Pixels(const Image& image, const Rect& bounds, const RuleTable& rules)
        : bitmap_(RenderContext::renderBitmap(image, bounds, rules)) {}

    int width() const { return bitmap_.width(); }
    int height() const { return bitmap_.height(); }
    Rgba at(int x, int y) const {
        const std::uint8_t* p = bitmap_.constScanLine(bitmap_.height() - 1 - y) + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    const QImage& bitmap() const { return bitmap_; }
    bool operator==(const Pixels& other) const { return bitmap_ == other.bitmap_; }

private:
    QImage bitmap_;
};

// The largest difference of any channel between two renders of equal size.
inline int maxDifference(const Pixels& a, const Pixels& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const Rgba p = a.at(x, y), q = b.at(x, y);
            worst = std::max({worst, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b),
                              std::abs(p.a - q.a)});
        }
    }
    return worst;
}

}  // namespace tavorix::testing
