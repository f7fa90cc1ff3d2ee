/*
 * Checks the conversion of BGRA pictures to three planes, one of brightness at full size and two
 * of colour difference at half the width and height. One test uses solid colours with known
 * results; the other fills pictures with random bytes and compares each output byte with a
 * floating-point formula. Both let Planes own the output memory and pass its pointers and strides
 * to the converter.
 */
#include "playback/YuvConversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace tavorix {
namespace {

struct Planes {
    int width, height;
    std::vector<uint8_t> y, u, v;
    // Width and height must be even. An 8 × 2 picture gets 16 bytes of y and 4 each of u and v.
    // The size of v is taken from y, which works because y is declared, and so built, first.
    Planes(int w, int h)
        : width(w), height(h), y(std::size_t(w * h)), u(std::size_t(w * h / 4)), v(y.size() / 4) {}
    void convert(const PixelBuffer& source) {
        uint8_t* const planes[3] = {y.data(), u.data(), v.data()};
        const int strides[3] = {width, width / 2, width / 2};
        convertBgraToYuv420(source, planes, strides);
    }
};

// BT.709 in video range, computed in floating point.
double lumaOf(double r, double g, double b) {
    // Black gives 16 and white 16 + 219 = 235. Pure red gives 16 + 219 × 0.2126 = 62.56, which the
    // table below rounds to 63.
    return 16 + 219 * (0.2126 * r + 0.7152 * g + 0.0722 * b) / 255;
}
double blueDifference(double r, double g, double b) {
    // The divisor scales the largest difference to one half, so pure blue gives 128 + 112 = 240
    // and pure yellow 16.
    return 128 + 224 * (b - (0.2126 * r + 0.7152 * g + 0.0722 * b)) / (2 * (1 - 0.0722)) / 255;
}
double redDifference(double r, double g, double b) {
    return 128 + 224 * (r - (0.2126 * r + 0.7152 * g + 0.0722 * b)) / (2 * (1 - 0.2126)) / 255;
}

TEST(YuvConversionTest, GivesTheVideoRangeValuesOfKnownColours) {
    const struct {
        uint8_t r, g, b;
        int y, u, v;
    } cases[] = {{255, 255, 255, 235, 128, 128},
                 {0, 0, 0, 16, 128, 128},
                 {255, 0, 0, 63, 102, 240},
                 {0, 255, 0, 173, 42, 26},
                 {0, 0, 255, 32, 240, 118}};
    for (const auto& c : cases) {
        PixelBuffer frame = *PixelBuffer::create(8, 2, PixelBuffer::Format::BGRA8);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 8; ++x) {
                // Bytes lie in memory as blue, green, red, alpha, the reverse of the table's
                // colour order.
                uint8_t* p = frame.row(y) + 4 * x;
                p[0] = c.b;
                p[1] = c.g;
                p[2] = c.r;
                p[3] = 255;
            }
        }
        Planes planes(8, 2);
        planes.convert(frame);
        for (uint8_t value : planes.y)
            EXPECT_EQ(value, c.y);
        for (uint8_t value : planes.u)
            EXPECT_EQ(value, c.u);
        for (uint8_t value : planes.v)
            EXPECT_EQ(value, c.v);
    }
}

TEST(YuvConversionTest, MatchesTheFormulaOnRandomPicturesOfAnyEvenWidth) {
    // The fixed seed gives the same pictures on each run, so a failure can be repeated.
    std::minstd_rand random(3);
    // Apart from 64, these widths leave a remainder when divided by 8 or 16 (322 = 20 × 16 + 2),
    // so the ends of rows are tested too.
    for (const int width : {2, 6, 14, 64, 322}) {
        const int height = 6;
        PixelBuffer frame = *PixelBuffer::create(width, height, PixelBuffer::Format::BGRA8);
        for (int y = 0; y < height; ++y) {
            // Alpha is random as well, though the formulas ignore it, so it must not affect the
            // result.
            for (int x = 0; x < width * 4; ++x)
                frame.row(y)[x] = uint8_t(random());
        }
        Planes planes(width, height);
        planes.convert(frame);
        const auto channel = [&](int x, int y, int c) { return double(frame.row(y)[4 * x + c]); };
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const double expected =
                    lumaOf(channel(x, y, 2), channel(x, y, 1), channel(x, y, 0));
                // Rounding to the nearest level accounts for 0.5; the other 0.01 leaves room for
                // small arithmetic differences.
                EXPECT_NEAR(planes.y[std::size_t(y * width + x)], expected, 0.51) << width;
            }
        }
        for (int y = 0; y < height / 2; ++y) {
            for (int x = 0; x < width / 2; ++x) {
                double r = 0, g = 0, b = 0;
                for (int dy = 0; dy < 2; ++dy) {
                    for (int dx = 0; dx < 2; ++dx) {
                        // Each colour sample stands for the mean of a 2 × 2 block, so the channels
                        // are averaged before the formula is applied.
                        r += channel(2 * x + dx, 2 * y + dy, 2) / 4;
                        g += channel(2 * x + dx, 2 * y + dy, 1) / 4;
                        b += channel(2 * x + dx, 2 * y + dy, 0) / 4;
                    }
                }
                const std::size_t at = std::size_t(y * width / 2 + x);
                EXPECT_NEAR(planes.u[at], blueDifference(r, g, b), 0.51) << width;
                EXPECT_NEAR(planes.v[at], redDifference(r, g, b), 0.51) << width;
            }
        }
    }
}

}  // namespace
}  // namespace tavorix
