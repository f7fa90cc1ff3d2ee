/*
 * Tests the conversion from BGRA to YUYV against known colours, against the BT.709 formula in
 * floating point, and one code path against another. The first two tests run once for each path in
 * supported() and allow a difference of one per byte. The last takes the scalar path as its
 * reference and demands identical bytes from the others.
 */
#include "output/YuyvConversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace tavorix {
namespace {

// The result becomes part of a test's name, so it has to be unique and made only of letters,
// digits or underscores.
std::string nameOf(YuyvConversion::Path path) {
    switch (path) {
        case YuyvConversion::Path::scalar:
            return "scalar";
        case YuyvConversion::Path::baseline:
            return "baseline";
        case YuyvConversion::Path::avx2:
            return "avx2";
    }
    return "unknown";
}

// Holds no state and serves only to hand each test its path through GetParam().
class YuyvConversionTest : public ::testing::TestWithParam<YuyvConversion::Path> {};

struct KnownColour {
    const char* name;
    uint8_t r, g, b;
    int y, u, v;  // BT.709 limited range
};

// The reference values of the standard's colour bars at 100 % amplitude.
const KnownColour knownColours[] = {
    {"white", 255, 255, 255, 235, 128, 128}, {"black", 0, 0, 0, 16, 128, 128},
    {"red", 255, 0, 0, 63, 102, 240},        {"green", 0, 255, 0, 173, 42, 26},
    {"blue", 0, 0, 255, 32, 240, 118},
};

TEST_P(YuyvConversionTest, KnownColoursMatchTheBt709LimitedRangeValues) {
    constexpr int width = 70;  // a whole number of vector steps and a tail
    for (const auto& colour : knownColours) {
        SCOPED_TRACE(colour.name);
        std::vector<uint8_t> bgra(width * 4);
        for (int x = 0; x < width; ++x) {
            bgra[x * 4 + 0] = colour.b;
            bgra[x * 4 + 1] = colour.g;
            bgra[x * 4 + 2] = colour.r;
            bgra[x * 4 + 3] = 255;
        }
        std::vector<uint8_t> yuyv(width * 2);
        YuyvConversion::convert(bgra.data(), bgra.size(), yuyv.data(), yuyv.size(), width, 1,
                                GetParam());
        // Two pixels share four bytes, Y U Y V, so x moves by 2 and a pair begins at byte x * 2:
        // the pair at x = 2 occupies bytes 4 to 7.
        for (int x = 0; x < width; x += 2) {
            SCOPED_TRACE(x);
            EXPECT_NEAR(yuyv[x * 2 + 0], colour.y, 1);
            EXPECT_NEAR(yuyv[x * 2 + 1], colour.u, 1);
            EXPECT_NEAR(yuyv[x * 2 + 2], colour.y, 1);
            EXPECT_NEAR(yuyv[x * 2 + 3], colour.v, 1);
        }
    }
}

// Every pixel against the formula in floating point: luma per pixel, chroma from the mean
// of each pair, on padded rows so that a wrong stride shows.
TEST_P(YuyvConversionTest, RandomPixelsStayWithinOneOfTheExactValues) {
    constexpr int width = 1920 + 38, rows = 5;
    // A row has 7832 bytes of pixels in a stride of 7896 on input, and 3916 in 3948 on output.
    constexpr std::size_t inStride = width * 4 + 64, outStride = width * 2 + 32;
    // The fixed seed repeats the same pixels in each run, so a failure can be reproduced.
    std::mt19937 random(7);
    std::vector<uint8_t> bgra(inStride * rows);
    for (auto& byte : bgra)
        byte = uint8_t(random());
    // The fill value marks the padding, where any byte written past a row's end shows up below.
    std::vector<uint8_t> yuyv(outStride * rows, 0xAB);
    YuyvConversion::convert(bgra.data(), inStride, yuyv.data(), outStride, width, rows, GetParam());

    const double kr = 0.2126, kb = 0.0722, kg = 1 - kr - kb;
    // Pixels lie in memory as B, G, R, A, so p[2] is red. Pure red gives 16 + 219 * 0.2126 =
    // 62.56, which rounds to the 63 in the table above.
    auto luma = [&](const uint8_t* p) {
        return 16 + 219 * (kr * p[2] + kg * p[1] + kb * p[0]) / 255;
    };
    double worst = 0;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < width; x += 2) {
            const uint8_t* p = &bgra[y * inStride + x * 4];
            const uint8_t* q = &yuyv[y * outStride + x * 2];
            // p[4] to p[6] belong to the second pixel of the pair; chroma is computed from the
            // mean of both.
            const double r = (p[2] + p[6]) / 2.0, g = (p[1] + p[5]) / 2.0, b = (p[0] + p[4]) / 2.0;
            const double lumaMean = kr * r + kg * g + kb * b;
            // The divisor scales the difference to at most one half either way. Pure blue gives
            // 128 + 224 * 0.5 = 240, the upper end of the range.
            const double u = 128 + 224 * (b - lumaMean) / (2 * (1 - kb)) / 255;
            const double v = 128 + 224 * (r - lumaMean) / (2 * (1 - kr)) / 255;
            const double expected[4] = {luma(p), u, luma(p + 4), v};
            for (int i = 0; i < 4; ++i) {
                // Only the largest error is kept, so a bad conversion gives one failure at the end
                // instead of thousands.
                worst = std::max(worst, std::abs(q[i] - expected[i]));
            }
        }
        for (std::size_t i = width * 2; i < outStride; ++i) {
            ASSERT_EQ(yuyv[y * outStride + i], 0xAB) << "wrote past the row at " << y;
        }
    }
    EXPECT_LE(worst, 1.0);
}

TEST(YuyvConversionPathsTest, EveryPathGivesTheSameBytes) {
    // The rows are packed without padding here, so whole buffers can be compared.
    constexpr int width = 1920, rows = 3;
    std::mt19937 random(11);
    std::vector<uint8_t> bgra(width * 4 * rows);
    for (auto& byte : bgra)
        byte = uint8_t(random());
    std::vector<uint8_t> reference(width * 2 * rows);
    YuyvConversion::convert(bgra.data(), width * 4, reference.data(), width * 2, width, rows,
                            YuyvConversion::Path::scalar);
    // Here the bytes must match exactly: two paths could each be within one of the true value and
    // still differ from each other.
    for (auto path : YuyvConversion::supported()) {
        std::vector<uint8_t> yuyv(reference.size());
        YuyvConversion::convert(bgra.data(), width * 4, yuyv.data(), width * 2, width, rows, path);
        EXPECT_EQ(yuyv, reference) << nameOf(path);
    }
}

// Only paths in supported() are instantiated, so a machine without a given instruction set gets no
// tests for it. The last argument names each instance by its path instead of a number.
INSTANTIATE_TEST_SUITE_P(Paths, YuyvConversionTest,
                         ::testing::ValuesIn(YuyvConversion::supported()),
                         [](const auto& info) { return nameOf(info.param); });

}  // namespace
}  // namespace tavorix
