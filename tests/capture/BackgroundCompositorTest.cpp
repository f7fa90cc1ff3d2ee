#include "capture/BackgroundCompositor.h"

#include <gtest/gtest.h>

#include <QImage>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "fakes/FakeLoop.h"
#include "fakes/FakeSegmentation.h"
#include "fakes/ManualClock.h"
#include "fakes/TestPictures.h"
#include "imaging/exec/RenderContext.h"
#include "imaging/values/Size.h"

namespace tavorix {
namespace {

using fakes::colourAt;
using fakes::rectangleMask;
using fakes::solidBuffer;

PixelBuffer render(const Image& image, int width, int height) {
    PixelBuffer out = *PixelBuffer::create(width, height, PixelBuffer::Format::BGRA8);
    EXPECT_TRUE(RenderContext::render(image, Rect{0, 0, double(width), double(height)}, out));
    return out;
}

bool samePixels(const PixelBuffer& a, const PixelBuffer& b) {
    if (a.width() != b.width() || a.height() != b.height())
        return false;
    for (int y = 0; y < a.height(); ++y) {
        if (std::memcmp(a.row(y), b.row(y), std::size_t(a.width()) * 4) != 0)
            return false;
    }
    return true;
}

// A frame with detail: horizontal and vertical ramps, opaque.
PixelBuffer patternFrame(int width, int height) {
    PixelBuffer frame = *PixelBuffer::create(width, height, PixelBuffer::Format::BGRA8);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = frame.row(y) + 4 * x;
            p[0] = uint8_t(x * 255 / width);
            p[1] = uint8_t(y * 255 / height);
            p[2] = uint8_t((x * 7 + y * 3) % 256);
            p[3] = 255;
        }
    }
    return frame;
}

struct Compositor {
    std::shared_ptr<std::atomic<int>> calls = std::make_shared<std::atomic<int>>(0);
    fakes::ManualClock clock;
    BackgroundCompositor compositor;

    explicit Compositor(std::optional<PixelBuffer> segmentationMask = std::nullopt)
        : compositor(std::make_unique<fakes::FakeSegmentation>(calls, segmentationMask),
                     clock.source()) {}
};

TEST(BackgroundCompositorTest, NoneReturnsTheFrameEvenWithAMask) {
    Compositor c;
    const PixelBuffer frame = patternFrame(64, 36);
    const auto result =
        c.compositor.composite(frame, Background::none(), rectangleMask(16, 9, 4, 2, 12, 7));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->extent(), (Rect{0, 0, 64, 36}));
    EXPECT_TRUE(samePixels(render(*result, 64, 36), frame));
    EXPECT_EQ(*c.calls, 0);
}

TEST(BackgroundCompositorTest, WithoutAMaskTheSegmentationIsAsked) {
    Compositor withMask(rectangleMask(16, 9, 0, 0, 8, 9));
    const auto picture = Image::constant(Color{0, 0, 1, 1}).cropped({0, 0, 64, 36});
    const auto result = withMask.compositor.composite(solidBuffer(64, 36, QColor(255, 0, 0)),
                                                      Background::still(picture), std::nullopt);
    ASSERT_TRUE(result);
    EXPECT_EQ(*withMask.calls, 1);
    const PixelBuffer out = render(*result, 64, 36);
    EXPECT_EQ(colourAt(out, 10, 18), QColor(255, 0, 0, 255));  // person: the frame's red
    EXPECT_EQ(colourAt(out, 50, 18), QColor(0, 0, 255, 255));  // room: the picture's blue
}

TEST(BackgroundCompositorTest, FailedSegmentationGivesNoPicture) {
    Compositor failing;
    EXPECT_FALSE(
        failing.compositor.composite(patternFrame(32, 18), Background::blurred(0.5), std::nullopt));
    EXPECT_EQ(*failing.calls, 1);
    BackgroundCompositor without(nullptr);
    EXPECT_FALSE(without.personMask(patternFrame(32, 18)));
    EXPECT_FALSE(without.composite(patternFrame(32, 18), Background::blurred(0.5), std::nullopt));
}

TEST(BackgroundCompositorTest, BlurSigmaFollowsTheSlider) {
    const std::pair<double, double> cases[] = {{0, 3},    {0.05, 3}, {0.06, 3.6},
                                               {0.5, 30}, {1, 60},   {2, 60}};
    for (auto [strength, sigma] : cases) {
        EXPECT_DOUBLE_EQ(BackgroundCompositor::blurSigma(strength), sigma) << strength;
    }
}

TEST(BackgroundCompositorTest, BlurStrengthsBelowTheMinimumAndAboveOneAreClamped) {
    Compositor c;
    const PixelBuffer frame = patternFrame(160, 90);
    const PixelBuffer mask = rectangleMask(40, 23, 15, 5, 25, 23);
    const auto at = [&](double strength) {
        return render(*c.compositor.composite(frame, Background::blurred(strength), mask), 160, 90);
    };
    EXPECT_TRUE(samePixels(at(0), at(0.05)));
    EXPECT_FALSE(samePixels(at(0.05), at(0.06)));
    EXPECT_TRUE(samePixels(at(2), at(1)));
    EXPECT_FALSE(samePixels(at(0.5), at(1)));
}

TEST(BackgroundCompositorTest, QuarterSizeMaskIsStretchedOverTheFrame) {
    Compositor c;
    const PixelBuffer frame = solidBuffer(64, 32, QColor(0, 255, 0));
    const auto picture = Image::constant(Color{0, 0, 1, 1}).cropped({0, 0, 64, 32});
    // 16 × 8 mask: the person is its left half (x < 8), so the left half of the frame.
    const auto result =
        c.compositor.composite(frame, Background::still(picture), rectangleMask(16, 8, 0, 0, 8, 8));
    ASSERT_TRUE(result);
    const PixelBuffer out = render(*result, 64, 32);
    for (int y : {0, 15, 31}) {
        EXPECT_EQ(colourAt(out, 2, y), QColor(0, 255, 0, 255));
        EXPECT_EQ(colourAt(out, 27, y), QColor(0, 255, 0, 255));
        EXPECT_EQ(colourAt(out, 36, y), QColor(0, 0, 255, 255));
        EXPECT_EQ(colourAt(out, 63, y), QColor(0, 0, 255, 255));
    }
}

TEST(BackgroundCompositorTest, VideoBackgroundUsesThePictureOfTheCurrentTime) {
    Compositor c;
    c.clock.set(42.5);
    auto backdrop = std::make_shared<fakes::FakeLoop>();
    backdrop->keepLast = false;
    const PixelBuffer frame = solidBuffer(32, 16, QColor(0, 255, 0));
    const PixelBuffer mask = rectangleMask(8, 4, 0, 0, 4, 4);
    EXPECT_FALSE(c.compositor.composite(frame, Background::moving(backdrop), mask));
    backdrop->pictures.push_back(Image::constant(Color{0, 0, 1, 1}).cropped({0, 0, 32, 16}));
    const auto result = c.compositor.composite(frame, Background::moving(backdrop), mask);
    ASSERT_TRUE(result);
    EXPECT_EQ(backdrop->asked, (std::vector<double>{42.5, 42.5}));
    EXPECT_EQ(colourAt(render(*result, 32, 16), 30, 8), QColor(0, 0, 255, 255));
}

// The quarter-size picture `personMask` makes is kept for the composite of the same frame only:
// another frame is never blurred from it.
TEST(BackgroundCompositorTest, EachFrameIsBlurredFromItsOwnPicture) {
    const PixelBuffer mask = rectangleMask(16, 9, 0, 0, 4, 9);
    Compositor c(mask);
    const PixelBuffer red = solidBuffer(64, 36, QColor(255, 0, 0));
    const PixelBuffer blue = solidBuffer(64, 36, QColor(0, 0, 255));
    ASSERT_TRUE(c.compositor.personMask(red));
    const auto asked = c.compositor.composite(blue, Background::blurred(0.5), mask);
    ASSERT_TRUE(asked);
    EXPECT_EQ(colourAt(render(*asked, 64, 36), 50, 18), QColor(0, 0, 255, 255));
    const auto segmented = c.compositor.composite(red, Background::blurred(0.5), std::nullopt);
    ASSERT_TRUE(segmented);
    EXPECT_EQ(colourAt(render(*segmented, 64, 36), 50, 18), QColor(255, 0, 0, 255));
}

// The room a uniform colour, the person another: the blurred room must keep the room's colour
// everywhere, neither darkened at the hole's edge nor tinted by the person.
TEST(BackgroundCompositorTest, BlurredRoomHasNoDarkHaloAndNoPersonColour) {
    const int width = 320, height = 180;
    PixelBuffer frame = solidBuffer(width, height, QColor(200, 120, 40));
    const int x0 = 120, y0 = 40, x1 = 200, y1 = 180;  // the person, top-left origin
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x)
            std::memcpy(frame.row(y) + 4 * x, "\x00\xff\x00\xff", 4);
    }
    const PixelBuffer mask = rectangleMask(width, height, x0, y0, x1, y1);
    for (double sigma : {3.0, 60.0}) {
        SCOPED_TRACE(sigma);
        const PixelBuffer out =
            render(BackgroundCompositor::blurred(Image::fromPixelBuffer(frame),
                                                 Image::fromPixelBuffer(mask), sigma),
                   width, height);
        int worst = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const QColor p = colourAt(out, x, y);
                ASSERT_EQ(p.alpha(), 255) << x << ", " << y;
                worst = std::max({worst, std::abs(p.blue() - 40), std::abs(p.green() - 120),
                                  std::abs(p.red() - 200)});
            }
        }
        EXPECT_LE(worst, 3);
    }
}

// The blurred room as the full-size recipe makes it: the hole cut and shrunk at the frame's size.
Image fullSizeBlurred(const Image& image, const Image& mask, double sigma) {
    const Rect e = image.extent();
    const Image hole = Image::constant(Color::clear()).cropped(e).blendedWithRedMask(image, mask);
    const Image small =
        hole.transformed(AffineTransform::scale(0.25, 0.25), true).clampedToExtent();
    const Image filled = small.gaussianBlurred(sigma * 0.25)
                             .composited(small.gaussianBlurred((2 * sigma + 60) * 0.25));
    return filled.colorMatrix({1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 0}, {0, 0, 0, 1})
        .transformed(AffineTransform::scale(4, 4))
        .cropped(e);
}

// A soft oval person in the middle of a mask the segmentation's size, its edge a few mask
// pixels wide as a segmentation's is.
PixelBuffer softOval(int width, int height) {
    PixelBuffer mask = *PixelBuffer::create(width, height, PixelBuffer::Format::OneComponent8);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double dx = (x + 0.5 - width * 0.5) / (width * 0.2);
            const double dy = (y + 0.5 - height * 0.62) / (height * 0.45);
            const double edge = (1 - std::sqrt(dx * dx + dy * dy)) * width * 0.2 / 3;
            mask.row(y)[x] = uint8_t(std::lround(std::clamp(edge + 0.5, 0.0, 1.0) * 255));
        }
    }
    return mask;
}

// The blurred room starts from the frame shrunk to a quarter, where the person is cut out too:
// on a photograph at camera size that differs from the full-size recipe by no more than a viewer
// can tell, in the room and at the person's edge.
TEST(BackgroundCompositorTest, QuarterSizeBlurMatchesTheFullSizeRecipe) {
    const QImage photo(QString::fromUtf8(TAVORIX_TEST_DATA_DIR "/astronaut.png"));
    ASSERT_FALSE(photo.isNull());
    const int width = 1920, height = 1080;
    PixelBuffer frame = *PixelBuffer::create(width, height, PixelBuffer::Format::BGRA8);
    ASSERT_TRUE(RenderContext::render(
        Image::fromBitmap(photo).aspectFill(Size{double(width), double(height)}),
        Rect{0, 0, double(width), double(height)}, frame));
    const PixelBuffer mask = softOval(256, 144);
    Compositor c(mask);
    for (double strength : {0.0, 0.5, 1.0}) {
        SCOPED_TRACE(strength);
        const PixelBuffer out = render(
            *c.compositor.composite(frame, Background::blurred(strength), mask), width, height);
        const Image m = Image::fromPixelBuffer(mask)
                            .clampedToExtent()
                            .transformed(AffineTransform::scale(width / 256.0, height / 144.0))
                            .cropped({0, 0, double(width), double(height)});
        const Image f = Image::fromPixelBuffer(frame);
        const PixelBuffer expected =
            render(f.blendedWithRedMask(
                       fullSizeBlurred(f, m, BackgroundCompositor::blurSigma(strength)), m),
                   width, height);
        int worst = 0;
        double total = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width * 4; ++x) {
                const int d = std::abs(int(out.row(y)[x]) - int(expected.row(y)[x]));
                worst = std::max(worst, d);
                total += d;
            }
        }
        EXPECT_LE(worst, 2);
        EXPECT_LE(total / (double(width) * height * 4), 0.1);
    }
}

}  // namespace
}  // namespace tavorix
