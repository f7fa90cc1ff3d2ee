#include "effects/HeadRegion.h"

#include <gtest/gtest.h>

#include "fakes/TestPictures.h"

namespace tavorix {
namespace {

// A 192 × 108 mask over a 1920 × 1080 frame: ten frame pixels a mask pixel.
constexpr int maskWidth = 192, maskHeight = 108;

TEST(HeadRegionTest, SquareOfAThirdOfTheFrameAroundTheTopOfThePerson) {
    struct Case {
        const char* name;
        int x0, y0, x1, y1;  // the person in mask pixels, row 0 at the top
        HeadRegion expected;
    };
    const Case cases[] = {
        // Top at 400 px, columns 1000…1400: the side 540, its top 54 px above the silhouette.
        {"in the middle", 100, 40, 140, 108, {1200 - 270, 400 - 54, 540}},
        {"against the left edge", 0, 40, 10, 108, {0, 400 - 54, 540}},
        {"against the right edge", 185, 40, 192, 108, {1920 - 540, 400 - 54, 540}},
        {"up to the top", 90, 0, 110, 108, {1000 - 270, 0, 540}},
        {"only at the bottom", 90, 100, 110, 108, {1000 - 270, 1080 - 540, 540}},
    };
    for (const Case& c : cases) {
        const auto region = HeadRegion::find(
            fakes::rectangleMask(maskWidth, maskHeight, c.x0, c.y0, c.x1, c.y1), 1920, 1080);
        ASSERT_TRUE(region) << c.name;
        EXPECT_EQ(*region, c.expected) << c.name;
    }
}

TEST(HeadRegionTest, IsCentredOnThePersonJustBelowTheHighestPointNotOnTheShoulders) {
    // A head 20 mask pixels wide on shoulders that run far to the right.
    PixelBuffer mask = fakes::rectangleMask(maskWidth, maskHeight, 60, 30, 80, 108);
    for (int y = 60; y < maskHeight; ++y) {
        for (int x = 40; x < 190; ++x)
            mask.row(y)[x] = 255;
    }
    const auto region = HeadRegion::find(mask, 1920, 1080);
    ASSERT_TRUE(region);
    EXPECT_EQ(region->left + region->side / 2, 700);
    EXPECT_EQ(region->top, 300 - 54);
}

TEST(HeadRegionTest, FollowsTheHeadNotANarrowerRaisedThingBesideIt) {
    // A strip 90 px wide reaching 50 px higher than a head 300 px wide, 700 px to its left.
    PixelBuffer mask = fakes::rectangleMask(maskWidth, maskHeight, 100, 30, 130, 108);
    for (int y = 25; y < maskHeight; ++y) {
        for (int x = 20; x < 29; ++x)
            mask.row(y)[x] = 255;
    }
    const auto region = HeadRegion::find(mask, 1920, 1080);
    ASSERT_TRUE(region);
    EXPECT_EQ(region->left + region->side / 2, 1150);
    EXPECT_EQ(region->top, 300 - 54);
}

TEST(HeadRegionTest, SpecksAndFaintMaskValuesAreNotThePerson) {
    PixelBuffer mask = fakes::rectangleMask(maskWidth, maskHeight, 100, 50, 140, 108);
    mask.row(5)[20] = 255;  // one pixel, less than a hundredth of the row
    for (int x = 0; x < maskWidth; ++x)
        mask.row(10)[x] = HeadRegion::personLevel - 1;
    const auto region = HeadRegion::find(mask, 1920, 1080);
    ASSERT_TRUE(region);
    EXPECT_EQ(region->top, 500 - 54);
    EXPECT_EQ(region->left, 1200 - 270);
}

TEST(HeadRegionTest, NoRegionWithoutAPersonOrAMask) {
    EXPECT_FALSE(
        HeadRegion::find(fakes::rectangleMask(maskWidth, maskHeight, 0, 0, 0, 0), 1920, 1080));
    EXPECT_FALSE(HeadRegion::find(PixelBuffer(), 1920, 1080));
    EXPECT_FALSE(
        HeadRegion::find(fakes::solidBuffer(maskWidth, maskHeight, Qt::white), 1920, 1080));
}

TEST(HeadRegionTest, TheCropSharesTheFramesPixels) {
    const PixelBuffer frame = fakes::halves(64, 48, Qt::red, Qt::blue);
    const HeadRegion region{24, 10, 16};
    const auto crop = region.of(frame);
    ASSERT_TRUE(crop);
    EXPECT_EQ(crop->width(), 16);
    EXPECT_EQ(crop->height(), 16);
    EXPECT_EQ(fakes::colourAt(*crop, 7, 0), QColor(Qt::red));
    EXPECT_EQ(fakes::colourAt(*crop, 8, 15), QColor(Qt::blue));
    frame.row(10 + 3)[(24 + 2) * 4 + 1] = 77;  // green of crop pixel (2, 3)
    EXPECT_EQ(fakes::colourAt(*crop, 2, 3).green(), 77);
    EXPECT_GT(frame.useCount(), 1);
    EXPECT_FALSE((HeadRegion{50, 10, 16}.of(frame)));
    EXPECT_FALSE((HeadRegion{0, 40, 16}.of(frame)));
}

TEST(HeadRegionTest, TheSquareAroundAFaceIsCentredOnItAndKeptInsideTheFrame) {
    struct Case {
        const char* name;
        double x, y, width;  // the face in output pixels, y up
        int frameWidth, frameHeight;
        HeadRegion expected;
    };
    const Case cases[] = {
        // 2.5 × 200 = 500 px; the centre 1080 − 600 = 480 px from the top.
        {"in the middle", 960, 600, 200, 1920, 1080, {710, 230, 500}},
        {"near the left edge", 100, 600, 200, 1920, 1080, {0, 230, 500}},
        {"near the right edge", 1850, 600, 200, 1920, 1080, {1420, 230, 500}},
        {"near the top", 960, 1000, 200, 1920, 1080, {710, 0, 500}},
        {"in the bottom right corner", 1900, 20, 200, 1920, 1080, {1420, 580, 500}},
        {"wider than the frame is high", 960, 540, 600, 1920, 1080, {420, 0, 1080}},
        // Output pixels on a frame of half the size.
        {"on a smaller frame", 960, 600, 200, 960, 540, {355, 115, 250}},
    };
    for (const Case& c : cases) {
        const HeadRegion square =
            HeadRegion::around({{c.x, c.y}, c.width, 0.4}, 2.5, c.frameWidth, c.frameHeight);
        EXPECT_EQ(square, c.expected) << c.name;
        const double w = c.width / 1920, h = c.width / 1080;
        const DetectedFace face{{c.x / 1920 - w / 2, c.y / 1080 - h / 2, w, h}, 0, 0.9};
        EXPECT_TRUE(square.contains(face, c.frameWidth, c.frameHeight)) << c.name;
    }
    const HeadRegion middle{710, 230, 500};
    EXPECT_TRUE(middle.contains({{710.5 / 1920 - 0.01, 0.5, 0.02, 0.02}, 0, 0.9}, 1920, 1080));
    EXPECT_FALSE(middle.contains({{1210.5 / 1920 - 0.01, 0.5, 0.02, 0.02}, 0, 0.9}, 1920, 1080));
}

TEST(HeadRegionTest, AFaceInTheCropIsPlacedInTheFrame) {
    const HeadRegion region{1000, 300, 360};
    // The crop's bottom edge is 1080 − 660 = 420 px from the frame's bottom (y up).
    const DetectedFace inCrop{{0.25, 0.5, 0.5, 0.25}, 0.3, 0.8};
    const DetectedFace face = region.inFrame(inCrop, 1920, 1080);
    EXPECT_NEAR(face.box.x * 1920, 1000 + 90, 1e-9);
    EXPECT_NEAR(face.box.y * 1080, 420 + 180, 1e-9);
    EXPECT_NEAR(face.box.width * 1920, 180, 1e-9);
    EXPECT_NEAR(face.box.height * 1080, 90, 1e-9);
    EXPECT_EQ(face.roll, 0.3);
    EXPECT_EQ(face.score, 0.8);
}

}  // namespace
}  // namespace tavorix
