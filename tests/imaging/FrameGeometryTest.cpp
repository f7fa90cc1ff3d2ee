/*
 * Checks where pixels land after an image is filled, zoomed, dissolved or softened. The fill and
 * zoom cases render a colour ramp, run the mapping backwards for a grid of output pixels and
 * compare each colour with the source point found. Softening works on a checkerboard, whose lost
 * detail shows as grey, and on a flat picture, which must stay flat. Where an operation has
 * nothing to do, the tests ask isSameAs or demand equal pixels with no tolerance.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ImagingTestSupport.h"
#include "imaging/recipe/Image.h"

namespace tavorix {
namespace {

using testing::makeBuffer;
using testing::Pixels;
using testing::Rgba;

// Red rises with x, green with y, both linearly over the source, so that bilinear sampling of
// it reproduces the ramp exactly and every output pixel says where it came from.
PixelBuffer ramp(int width, int height) {
    // Both sides must be longer than one pixel, since the divisors are width - 1 and height - 1.
    // Rounding leaves a stored level up to half a level off the true line.
    return makeBuffer(width, height, [=](int x, int y) {
        return Rgba{int(std::lround(255.0 * x / (width - 1))),
                    int(std::lround(255.0 * y / (height - 1))), 0, 255};
    });
}

struct FillCase {
    int width, height;
    double scale;
    double offsetX, offsetY;  // where the scaled source's origin lands
};

class AspectFillTest : public ::testing::TestWithParam<FillCase> {};

TEST_P(AspectFillTest, ScalesToCoverCentredAndCutsTheOverflow) {
    const FillCase c = GetParam();
    const Image source = Image::fromPixelBuffer(ramp(c.width, c.height));
    const Image filled = source.aspectFill({1920, 1080});
    EXPECT_EQ(filled.extent(), (Rect{0, 0, 1920, 1080}));

    const Pixels out(filled, {0, 0, 1920, 1080});
    for (int y = 0; y < 1080; y += 37) {
        for (int x = 0; x < 1920; x += 41) {
            // The source point this pixel centre shows; the edges repeat.
            const double u = std::clamp((x + 0.5 - c.offsetX) / c.scale - 0.5, 0.0, c.width - 1.0);
            // Adding 0.5 turns an index into a pixel centre, and the final 0.5 turns the source
            // position back into an index. For the 1080 square, y = 0 gives (0.5 + 420) / 1.7778 -
            // 0.5 = 236.03, so about 236 source rows are cut above it.
            const double v = std::clamp((y + 0.5 - c.offsetY) / c.scale - 0.5, 0.0, c.height - 1.0);
            const Rgba p = out.at(x, y);
            // The ramp and the output are each rounded to whole levels, half a level apiece, which
            // makes up the tolerance.
            EXPECT_NEAR(p.r, 255.0 * u / (c.width - 1), 1.01) << x << "," << y;
            EXPECT_NEAR(p.g, 255.0 * v / (c.height - 1), 1.01) << x << "," << y;
            EXPECT_EQ(p.a, 255);
        }
    }
}

// The scale is the larger of 1920 / width and 1080 / height, and the offset centres the side that
// overflows. 1000 x 2000 takes max(1.92, 0.54) = 1.92, becomes 1920 x 3840 and starts at (1080 -
// 3840) / 2 = -1380. New rows must follow the same rule, as the test takes both values as given.
INSTANTIATE_TEST_SUITE_P(Sources, AspectFillTest,
                         ::testing::Values(FillCase{1280, 720, 1.5, 0, 0},  // no crop
                                           FillCase{1080, 1080, 1920.0 / 1080, 0,
                                                    (1080 - 1920.0) / 2},  // bands cut
                                           FillCase{640, 640, 3, 0, (1080 - 1920.0) / 2},
                                           FillCase{3840, 2160, 0.5, 0, 0},  // downsample
                                           FillCase{1000, 2000, 1.92, 0, (1080 - 3840.0) / 2}));

TEST(AspectFill, FrameOfTheTargetSizeAtTheOriginIsTheVerySameImage) {
    const Image frame = Image::fromPixelBuffer(ramp(1920, 1080));
    EXPECT_TRUE(frame.aspectFill({1920, 1080}).isSameAs(frame));
}

TEST(AspectFill, FrameOfTheTargetSizeElsewhereIsOnlyMovedToTheOrigin) {
    const Image frame = Image::fromPixelBuffer(ramp(1920, 1080));
    const Image away = frame.transformed(AffineTransform::translation(300, -42));
    const Image filled = away.aspectFill({1920, 1080});
    EXPECT_EQ(filled.extent(), (Rect{0, 0, 1920, 1080}));
    // No tolerance here: a shift by whole pixels must not cost any rounding.
    EXPECT_TRUE(Pixels(filled, {0, 0, 1920, 1080}) == Pixels(frame, {0, 0, 1920, 1080}));
}

TEST(Zoomed, FactorsUpToOneReturnTheImageItself) {
    const Image frame = Image::fromPixelBuffer(ramp(64, 36));
    // Zero and a negative factor, which would collapse or mirror the picture, count as no zoom as
    // well.
    for (double factor : {1.0, 0.5, 0.0, -2.0}) {
        EXPECT_TRUE(frame.zoomed(factor).isSameAs(frame)) << factor;
    }
}

TEST(Zoomed, EnlargesAboutTheAnchorAndKeepsTheFrame) {
    const Image frame = Image::fromPixelBuffer(ramp(1920, 1080));
    const Image zoomed = frame.zoomed(2.0);
    EXPECT_EQ(zoomed.extent(), (Rect{0, 0, 1920, 1080}));
    const double ax = 960, ay = 669.6;
    const Pixels out(zoomed, {0, 0, 1920, 1080});
    for (int y = 3; y < 1080; y += 53) {
        for (int x = 5; x < 1920; x += 61) {
            // Inverse of the zoom about an anchor at half the width and 0.62 of the height: x = 5
            // shows 960 + (5.5 - 960) / 2 - 0.5 = 482.25. At factor 2 these points stay inside the
            // source, so they need no clamping.
            const double u = ax + (x + 0.5 - ax) / 2 - 0.5;
            const double v = ay + (y + 0.5 - ay) / 2 - 0.5;
            EXPECT_NEAR(out.at(x, y).r, 255.0 * u / 1919, 1.01) << x << "," << y;
            EXPECT_NEAR(out.at(x, y).g, 255.0 * v / 1079, 1.01) << x << "," << y;
        }
    }
    // The anchor itself does not move: the pixel holding (960, 669.6) keeps its value.
    const Pixels before(frame, {0, 0, 1920, 1080});
    EXPECT_NEAR(out.at(960, 669).r, before.at(960, 669).r, 1);
    EXPECT_NEAR(out.at(960, 669).g, before.at(960, 669).g, 1);
}

TEST(Dissolve, ProgressIsClampedToTheTwoEnds) {
    const Image a = Image::constant(Color{0.2f, 0.4f, 0.6f, 1}).cropped({0, 0, 8, 8});
    const Image b = Image::constant(Color{1, 0, 0.2f, 1}).cropped({0, 0, 8, 8});
    const Rect r{0, 0, 8, 8};
    // Unclamped, -0.3 would push red to 0.2 - 0.3 · 0.8 = -0.04, beyond the first picture.
    EXPECT_TRUE(Pixels(a.dissolve(b, -0.3), r) == Pixels(a, r));
    EXPECT_TRUE(Pixels(a.dissolve(b, 1.7), r) == Pixels(b, r));
    EXPECT_TRUE(Pixels(a.dissolve(b, 0), r) == Pixels(a, r));
    EXPECT_TRUE(Pixels(a.dissolve(b, 1), r) == Pixels(b, r));
    // A quarter of the way, red is 0.2 · 0.75 + 1 · 0.25 = 0.4, which is 102.
    const Rgba mid = Pixels(a.dissolve(b, 0.25), r).at(3, 3);
    EXPECT_EQ(mid,
              (Rgba{int(std::lround((0.2 + 0.8 * 0.25) * 255)), int(std::lround(0.4 * 0.75 * 255)),
                    int(std::lround((0.6 - 0.4 * 0.25) * 255)), 255}));
}

// A one-pixel checkerboard: all detail, no structure.
PixelBuffer checkerboard(int width, int height) {
    return makeBuffer(width, height, [](int x, int y) {
        const int v = (x + y) % 2 ? 255 : 0;
        return Rgba{v, v, v, 255};
    });
}

TEST(Softened, StrengthAboveOneBlursExactlyAsOne) {
    const Image frame = Image::fromPixelBuffer(ramp(320, 180)).cropped({0, 0, 320, 180});
    const Image detailed =
        Image::fromPixelBuffer(checkerboard(320, 180)).cropped({100, 50, 60, 40}).composited(frame);
    const Rect r{0, 0, 320, 180};
    EXPECT_TRUE(Pixels(detailed.softened(3), r) == Pixels(detailed.softened(1), r));
    EXPECT_EQ(detailed.softened(1).extent(), detailed.extent());
}

TEST(Softened, NoStrengthStillLosesDetailThroughTheQuarterSize) {
    const Image board = Image::fromPixelBuffer(checkerboard(64, 64));
    const Pixels out(board.softened(0), {0, 0, 64, 64});
    // Each 4 x 4 block holds eight white and eight black pixels, so its mean is 127.5, at the
    // borders too.
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x)
            EXPECT_NEAR(out.at(x, y).r, 128, 2) << x << "," << y;
    }
}

TEST(Softened, FullStrengthKeepsAFlatPictureFlatToTheEdges) {
    const Image grey = Image::constant(Color{0.4f, 0.4f, 0.4f, 1}).cropped({0, 0, 200, 120});
    const Pixels out(grey.softened(1), {0, 0, 200, 120});
    // The samples include row 0, column 0 and row 119, where a blur that read transparency from
    // outside would lower the alpha. The expected level is 0.4 · 255 = 102.
    for (int y = 0; y < 120; y += 7) {
        for (int x = 0; x < 200; x += 7)
            EXPECT_EQ(out.at(x, y), (Rgba{102, 102, 102, 255}));
    }
}

}  // namespace
}  // namespace tavorix
