// Rows streamed through fused kernels must give what the same operations give computed one
// tile at a time: the same recipe rendered without rewrite rules, every node by its reference
// evaluation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <utility>

#include "ImagingTestSupport.h"
#include "capture/BackgroundCompositor.h"
#include "imaging/exec/RenderContext.h"
#include "imaging/plan/BuiltInRules.h"
#include "imaging/recipe/Image.h"
#include "support/PixelDifference.h"

namespace tavorix {
namespace {

using testing::largestByteDifference;
using testing::makeBuffer;
using testing::makeMask;
using testing::randomFrame;
using testing::randomMask;
using testing::Rgba;

// The mask as the compositor stretches it over a frame.
Image stretched(const PixelBuffer& mask, const Rect& frame) {
    return Image::fromPixelBuffer(mask)
        .clampedToExtent()
        .transformed(
            AffineTransform::scale(frame.width / mask.width(), frame.height / mask.height()))
        .cropped(frame);
}

// Renders into BGRA, as a frame renderer does (with the given rewrite rules).
PixelBuffer renderBgra(const Image& image, int width, int height,
                       const RuleTable& rules = builtInRules()) {
    const PixelBuffer out = *PixelBuffer::create(width, height, PixelBuffer::Format::BGRA8);
    EXPECT_TRUE(RenderContext::render(image, {0, 0, double(width), double(height)}, out, rules));
    return out;
}

// The same computed tile by tile, every node by its reference evaluation.
PixelBuffer renderReference(const Image& image, int width, int height) {
    return renderBgra(image, width, height, RuleTable::none());
}

// The mean difference in levels over all channels.
double meanDifference(const PixelBuffer& a, const PixelBuffer& b) {
    long total = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int i = 0; i < a.width() * 4; ++i)
            total += std::abs(int(a.row(y)[i]) - int(b.row(y)[i]));
    }
    return double(total) / (double(a.width()) * a.height() * 4);
}

// Sizes that leave partial vector steps at the ends of rows and bands.
constexpr int width = 203;
constexpr int height = 141;
const Rect frameRect{0, 0, width, height};

TEST(RowFusion, StoredFrameOverAnEnlargedPictureMatchesTheBlendOfItsParts) {
    const PixelBuffer frame = randomFrame(width, height, 1);
    const PixelBuffer small = randomFrame(51, 36, 2);
    const PixelBuffer mask = randomMask(37, 23, 3);
    const Image in = Image::fromPixelBuffer(frame);
    const Image back =
        Image::fromPixelBuffer(small).transformed(AffineTransform::scale(4, 4)).cropped(frameRect);
    const Image m = stretched(mask, frameRect);
    const Image fused = in.blendedWithRedMask(back, m);
    // Straight to BGRA, and as float rows read by a further operation.
    EXPECT_LE(largestByteDifference(renderBgra(fused, width, height),
                                    renderReference(fused, width, height)),
              1);
    const Image black = Image::constant(Color::black()).cropped(frameRect);
    EXPECT_LE(testing::maxDifference(
                  testing::Pixels(fused.composited(black), frameRect),
                  testing::Pixels(fused.composited(black), frameRect, RuleTable::none())),
              1);
}

TEST(RowFusion, StoredFrameOverAStoredPictureMatchesTheBlendOfItsParts) {
    const PixelBuffer frame = randomFrame(width, height, 9);
    const PixelBuffer mask = randomMask(37, 23, 10);
    const Image in = Image::fromPixelBuffer(frame);
    const Image m = stretched(mask, frameRect);
    // A picture as large as the frame, read as stored bytes, and a smaller one, which is not
    // stored everywhere.
    for (const auto& [w, h] : {std::pair{width, height}, std::pair{width - 30, height - 7}}) {
        const Image back = Image::fromPixelBuffer(randomFrame(w, h, 11));
        const Image fused = in.blendedWithRedMask(back, m);
        EXPECT_LE(largestByteDifference(renderBgra(fused, width, height),
                                        renderReference(fused, width, height)),
                  1)
            << w;
    }
}

TEST(RowFusion, HoleInAStoredFrameMatchesTheBlendOfItsPartsAlsoWhenShrunk) {
    const PixelBuffer frame = randomFrame(width, height, 4);
    const PixelBuffer mask = randomMask(29, 17, 5);
    const Image in = Image::constant(Color::clear()).cropped(frameRect);
    const Image room = Image::fromPixelBuffer(frame);
    const Image m = stretched(mask, frameRect);
    const Image fused = in.blendedWithRedMask(room, m);
    EXPECT_LE(testing::maxDifference(testing::Pixels(fused, frameRect),
                                     testing::Pixels(fused, frameRect, RuleTable::none())),
              1);
    const AffineTransform quarter = AffineTransform::scale(0.25, 0.25);
    const Rect small{0, 0, width / 4, height / 4};
    const Image shrunk = fused.transformed(quarter, true);
    EXPECT_LE(testing::maxDifference(testing::Pixels(shrunk, small),
                                     testing::Pixels(shrunk, small, RuleTable::none())),
              1);
}

TEST(RowFusion, BlurBackgroundCompositeMatchesTheTilePath) {
    const PixelBuffer frame = randomFrame(width, height, 6);
    const PixelBuffer mask = randomMask(64, 36, 7);
    BackgroundCompositor compositor(nullptr);
    for (double strength : {0.0, 1.0}) {
        const Image fused = *compositor.composite(frame, Background::blurred(strength), mask);
        EXPECT_LE(largestByteDifference(renderBgra(fused, width, height),
                                        renderReference(fused, width, height)),
                  1)
            << strength;
    }
}

struct ResamplingCase {
    const char* name;
    Image (*recipe)(const Image& frame);
};

class RowResamplingTest : public ::testing::TestWithParam<ResamplingCase> {};

TEST_P(RowResamplingTest, MatchesTheTilePath) {
    const Image frame = Image::fromPixelBuffer(randomFrame(width, height, 8));
    const Image recipe = GetParam().recipe(frame);
    EXPECT_LE(largestByteDifference(renderBgra(recipe, width, height),
                                    renderReference(recipe, width, height)),
              1);
}

INSTANTIATE_TEST_SUITE_P(
    Maps, RowResamplingTest,
    ::testing::Values(
        ResamplingCase{"Zoom", [](const Image& f) { return f.zoomed(1.5); }},
        ResamplingCase{"AspectFillOfASmallerFrame",
                       [](const Image& f) {
                           return f.cropped({0, 0, 135, 94}).aspectFill({width, height});
                       }},
        ResamplingCase{
            "BilinearShrink",
            [](const Image& f) {
                return f.transformed(AffineTransform::scale(0.6, 0.7)).cropped(frameRect);
            }},
        ResamplingCase{"Mirror",
                       [](const Image& f) {
                           return f
                               .transformed(AffineTransform::scale(-1.25, 1).then(
                                   AffineTransform::translation(width, 0)))
                               .cropped(frameRect);
                       }},
        ResamplingCase{"OverTheEdges",
                       [](const Image& f) {
                           return f.transformed(AffineTransform::scale(1.3, 1.2).then(
                               AffineTransform::translation(-20, 9)));
                       }}),
    [](const ::testing::TestParamInfo<ResamplingCase>& info) { return info.param.name; });

// Enlarging a stored frame into BGRA runs in fixed point; it must stay within a level of the
// float tile path, also over the partly covered pixels at the frame's edges (and past them, where
// it is padded and runs in floats).
struct EnlargingCase {
    const char* name;
    int frameWidth, frameHeight;
    double sx, sy, tx, ty;
    int outWidth, outHeight;
};

class StoredEnlargingTest : public ::testing::TestWithParam<EnlargingCase> {};

TEST_P(StoredEnlargingTest, StaysWithinALevelOfTheTilePath) {
    const EnlargingCase& c = GetParam();
    const Image frame = Image::fromPixelBuffer(randomFrame(c.frameWidth, c.frameHeight, 12));
    const Image recipe =
        frame
            .transformed(
                AffineTransform::scale(c.sx, c.sy).then(AffineTransform::translation(c.tx, c.ty)))
            .cropped({0, 0, double(c.outWidth), double(c.outHeight)});
    const PixelBuffer fast = renderBgra(recipe, c.outWidth, c.outHeight);
    const PixelBuffer reference = renderReference(recipe, c.outWidth, c.outHeight);
    EXPECT_LE(largestByteDifference(fast, reference), 1);
    // Off by one only where the exact value is a half or close to one (a sixth of the values
    // halfway between two input rows at 1.5 times).
    EXPECT_LT(meanDifference(fast, reference), 0.1);
}

INSTANTIATE_TEST_SUITE_P(
    Maps, StoredEnlargingTest,
    ::testing::Values(EnlargingCase{"CameraZoom", 203, 141, 1.25, 1.25, -25.375, -17.625, 203, 141},
                      EnlargingCase{"OddSizesAndOffsets", 77, 33, 1.1, 1.3, -3.5, -2.25, 82, 41},
                      EnlargingCase{"PastTheEdges", 61, 29, 2, 1.5, 7.3, -4.1, 171, 61},
                      EnlargingCase{"NearlyOne", 130, 70, 1.01, 1.02, 0.3, -0.7, 131, 71},
                      EnlargingCase{"DownOnly", 99, 40, 1, 1.5, 0, 0, 99, 60},
                      EnlargingCase{"ShrunkAcross", 203, 50, 0.7, 1.4, 0, 0, 142, 70},
                      EnlargingCase{"Mirrored", 90, 45, -1.25, 1.25, 112.5, 0, 112, 56},
                      EnlargingCase{"Tiny", 3, 2, 3, 5, 0.5, 0.25, 9, 10}),
    [](const ::testing::TestParamInfo<EnlargingCase>& info) { return info.param.name; });

}  // namespace
}  // namespace tavorix
