/*
 * Fills the parts of a picture whose alpha is below 1 with colour from around them. The picture is
 * rendered at a small working size, then summed into ever smaller levels until one has no holes or
 * is a single pixel. That level is made opaque, and each finer level takes what it lacks from the
 * coarser one. The result is stretched back over the original extent, so its known parts also come
 * from the small rendering.
 */
#include "effects/vanish/RoomFill.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace tavorix {

namespace {

// Premultiplied RGBA, 0…1.
struct Pixel {
    float r = 0, g = 0, b = 0, a = 0;
};

// One level of the pyramid. The accessors do not check bounds, so callers must keep x and y inside
// the level.
struct Level {
    int width = 0;
    int height = 0;
    std::vector<Pixel> pixels;  // rows top down

    Pixel& at(int x, int y) { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
    const Pixel& at(int x, int y) const {
        return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
    }
    // Comparing with 1 works without a tolerance: a byte of 255 divides to exactly 1, and pulled
    // caps alpha at exactly 1.
    bool known() const {
        return std::all_of(pixels.begin(), pixels.end(), [](const Pixel& p) { return p.a >= 1; });
    }
};

// Half the size: each pixel the sum of its (up to) four, its alpha capped at 1 and its colour
// kept in proportion, so that one fully known pixel below makes it fully known.
Level pulled(const Level& fine) {
    // Rounding up keeps the last odd row or column: width 5 gives 3, the last coarse pixel
    // covering a single fine column.
    Level coarse{(fine.width + 1) / 2, (fine.height + 1) / 2, {}};
    coarse.pixels.resize(std::size_t(coarse.width) * std::size_t(coarse.height));
    for (int y = 0; y < coarse.height; ++y) {
        for (int x = 0; x < coarse.width; ++x) {
            Pixel sum;
            for (int j = 2 * y; j < std::min(2 * y + 2, fine.height); ++j) {
                for (int i = 2 * x; i < std::min(2 * x + 2, fine.width); ++i) {
                    const Pixel& p = fine.at(i, j);
                    sum = {sum.r + p.r, sum.g + p.g, sum.b + p.b, sum.a + p.a};
                }
            }
            const float a = std::min(sum.a, 1.0f);
            // Two opaque pixels sum to alpha 2, so k is 0.5 and the colour is their average; two
            // of alpha 0.25 sum to 0.5 and keep k at 1. An empty group gets 0 instead of a
            // division by zero.
            const float k = sum.a > 0 ? a / sum.a : 0;
            coarse.at(x, y) = {sum.r * k, sum.g * k, sum.b * k, a};
        }
    }
    return coarse;
}

// The coarse level (known everywhere) enlarged bilinearly under the fine one.
void pushed(const Level& coarse, Level& fine) {
    for (int y = 0; y < fine.height; ++y) {
        // Maps pixel centres between the levels: fine row 3 lands at 1.25, three quarters coarse
        // row 1 and one quarter row 2. Row 0 would land at −0.25; the clamp keeps it on the edge
        // row and lets the int cast act as a floor.
        const float cy = std::clamp((float(y) + 0.5f) / 2 - 0.5f, 0.0f, float(coarse.height - 1));
        const int y0 = int(cy);
        const int y1 = std::min(y0 + 1, coarse.height - 1);
        const float fy = cy - float(y0);
        for (int x = 0; x < fine.width; ++x) {
            Pixel& p = fine.at(x, y);
            // Fully known pixels keep their colour; only the others take from the coarse level.
            if (p.a >= 1)
                continue;
            const float cx =
                std::clamp((float(x) + 0.5f) / 2 - 0.5f, 0.0f, float(coarse.width - 1));
            const int x0 = int(cx);
            const int x1 = std::min(x0 + 1, coarse.width - 1);
            const float fx = cx - float(x0);
            const auto lerp = [&](float Pixel::*c) {
                const float top = coarse.at(x0, y0).*c * (1 - fx) + coarse.at(x1, y0).*c * fx;
                const float bottom = coarse.at(x0, y1).*c * (1 - fx) + coarse.at(x1, y1).*c * fx;
                return top * (1 - fy) + bottom * fy;
            };
            // Colour is premultiplied, so the coarse colour is simply added by the missing share:
            // alpha 0.25 takes 0.75 of it and ends at 1.
            const float rest = 1 - p.a;
            p = {p.r + rest * lerp(&Pixel::r), p.g + rest * lerp(&Pixel::g),
                 p.b + rest * lerp(&Pixel::b), 1};
        }
    }
}

// The top of the pyramid made opaque: its colour as known, grey where nothing is.
void settle(Level& top) {
    // Dividing by alpha undoes the premultiplying: red 0.2 at alpha 0.4 becomes 0.5. pushed needs
    // this opaque start, since it writes alpha 1 whatever it reads.
    for (Pixel& p : top.pixels) {
        p = p.a > 0 ? Pixel{p.r / p.a, p.g / p.a, p.b / p.a, 1} : Pixel{0.5f, 0.5f, 0.5f, 1};
    }
}

// Works in place, moving base out and back. Halving with rounding up shrinks every side above 1,
// so the loop ends at 1 × 1 at the latest; a base without holes gets no further levels.
void pullPush(Level& base) {
    std::vector<Level> levels;
    levels.push_back(std::move(base));
    while (!levels.back().known() && (levels.back().width > 1 || levels.back().height > 1))
        levels.push_back(pulled(levels.back()));
    settle(levels.back());
    // Coarsest first, because each level must be filled before the finer one reads it.
    for (std::size_t k = levels.size() - 1; k > 0; --k)
        pushed(levels[k], levels[k - 1]);
    base = std::move(levels.front());
}

Level levelOf(const PixelBuffer& buffer) {
    Level level{buffer.width(), buffer.height(), {}};
    level.pixels.resize(std::size_t(level.width) * std::size_t(level.height));
    for (int y = 0; y < level.height; ++y) {
        const std::uint8_t* row = buffer.row(y);
        for (int x = 0; x < level.width; ++x, row += 4)
            level.at(x, y) = {row[2] / 255.0f, row[1] / 255.0f, row[0] / 255.0f, row[3] / 255.0f};
    }
    return level;
}

// Alpha is written as 255 outright, which fits only a level that pullPush has filled. Colours are
// rounded, so 0.5 becomes 128.
std::optional<PixelBuffer> bufferOf(const Level& level) {
    auto buffer = PixelBuffer::create(level.width, level.height, PixelBuffer::Format::BGRA8);
    if (!buffer)
        return std::nullopt;
    const auto byte = [](float v) {
        return std::uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
    };
    for (int y = 0; y < level.height; ++y) {
        std::uint8_t* row = buffer->row(y);
        for (int x = 0; x < level.width; ++x, row += 4) {
            const Pixel& p = level.at(x, y);
            row[0] = byte(p.b);
            row[1] = byte(p.g);
            row[2] = byte(p.r);
            row[3] = 255;
        }
    }
    return buffer;
}

}  // namespace

RoomFill::RoomFill(Size size) : renderer_(size) {}

std::optional<Image> RoomFill::fill(const Image& known) {
    const Rect e = known.extent();
    const Size size = renderer_.size();
    // The extent's corner moves to the origin before scaling, or its offset would be scaled too.
    // Width and height scale separately, and the way back reverses both steps.
    const auto toSmall =
        AffineTransform::translation(-e.x, -e.y)
            .then(AffineTransform::scale(size.width / e.width, size.height / e.height));
    const auto small =
        renderer_.render(known.transformed(toSmall, true).cropped(Rect::ofSize(size)));
    if (!small)
        return std::nullopt;
    Level level = levelOf(*small);
    pullPush(level);
    const auto filled = bufferOf(level);
    if (!filled)
        return std::nullopt;
    const auto back = AffineTransform::scale(e.width / size.width, e.height / size.height)
                          .then(AffineTransform::translation(e.x, e.y));
    // The edge is extended before enlarging so that sampling at the border finds colour, not
    // transparency; the crop then bounds the picture again.
    return Image::fromPixelBuffer(*filled).clampedToExtent().transformed(back).cropped(e);
}

}  // namespace tavorix
