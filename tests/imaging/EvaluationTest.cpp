/*
 * Renders image recipes to pixels and checks both the colours and the work done for them. A row
 * pass that counts its pixels shows whether shared nodes and areas nobody asked for cost anything.
 * The other tests compare colours: renders on several threads against one reference, empty and
 * bitmap images, and the blurred room that takes the person's place. Pixels counts its rows from
 * the bottom, whereas the rows of a PixelBuffer or QImage run from the top.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "ImagingTestSupport.h"
#include "capture/BackgroundCompositor.h"
#include "imaging/exec/FrameRenderer.h"
#include "imaging/plan/rules/RowPassNode.h"
#include "imaging/recipe/Image.h"

namespace tavorix {
namespace {

using testing::makeBuffer;
using testing::makeMask;
using testing::Pixels;
using testing::Rgba;

// Shared by all instances, so a test sets it to 0 right before its render. Being atomic, it stays
// right if rows are made on several threads.
std::atomic<long> pixelsMade{0};

// Grey rising to the right, x / 100 at a pixel's centre; counts the pixels it makes.
class CountingGrey final : public RowPass {
public:
    // Must agree with row(), which writes four floats a pixel.
    int channels(std::size_t) const override { return 4; }

    std::unique_ptr<Rows> rows(const PixelRect& region, Inputs&) const override {
        return std::make_unique<Grey>(region);
    }

private:
    class Grey final : public Rows {
    public:
        explicit Grey(const PixelRect& region) : region_(region) {}

        // The row number does not matter, as the grey depends on x alone. The whole width of the
        // region is counted, whether or not a consumer uses all of it.
        void row(int, float* out) override {
            pixelsMade.fetch_add(region_.width, std::memory_order_relaxed);
            for (int x = region_.x; x < region_.maxX(); ++x, out += 4) {
                out[0] = out[1] = out[2] = float((x + 0.5) / 100);
                out[3] = 1;
            }
        }

    private:
        const PixelRect region_;
    };
};

Image countingGrey(const Rect& extent) {
    return rowPassImage(std::make_shared<CountingGrey>(), extent, {});
}

TEST(Evaluation, ASharedNodeIsComputedOncePerRender) {
    const Image k = countingGrey({0, 0, 100, 60});
    // Three consumers of k, one of them through a blur that reads around every pixel.
    const Image recipe = k.transformed(AffineTransform::translation(3, 0))
                             .composited(k)
                             .blendedWithRedMask(k.gaussianBlurred(2), k);
    pixelsMade = 0;
    const Pixels out(recipe, {0, 0, 100, 60});
    // Exactly one pass over the extent. If each use computed k for itself, the count would go past
    // 6000.
    EXPECT_EQ(pixelsMade.load(), 100 * 60);
    EXPECT_EQ(out.width(), 100);
}

TEST(Evaluation, OnlyTheRegionAskedForIsComputed) {
    const Image k = countingGrey({0, 0, 1000, 1000});
    pixelsMade = 0;
    // The crop is larger than k and changes nothing; the 30 × 40 region asked for is what limits
    // the work to 1200 of a million pixels.
    const Pixels out(k.cropped({0, 0, 2000, 2000}), {10, 20, 30, 40});
    EXPECT_EQ(pixelsMade.load(), 30 * 40);
    // at() counts from the region's corner, so (0, 0) is the pixel at x = 10: 0.105 × 255 = 26.8,
    // rounded to 27.
    EXPECT_EQ(out.at(0, 0).r, int(std::lround(10.5 / 100 * 255)));
}

// A recipe with every kind of evaluation in it: stored pixels, resampling, a shared node, a
// whole-region blur and compositing.
Image busyRecipe(const PixelBuffer& frame, const PixelBuffer& mask) {
    const Image f = Image::fromPixelBuffer(frame);
    // Scaling by 4 brings the 80 × 45 mask to the 320 × 180 of the frame.
    const Image m = Image::fromPixelBuffer(mask).transformed(AffineTransform::scale(4, 4));
    const Image soft = f.softened(0.5);
    return f.zoomed(1.3).blendedWithRedMask(soft, m).composited(
        Image::constant(Color::black()).cropped(f.extent()));
}

TEST(Evaluation, ConcurrentRendersGiveTheSamePixels) {
    const PixelBuffer frame = makeBuffer(320, 180, [](int x, int y) {
        return Rgba{(x * 5) % 256, (y * 7) % 256, (x * y) % 256, 255};
    });
    const PixelBuffer mask = makeMask(80, 45, [](int x, int y) { return (x * 3 + y * 5) % 256; });
    const Image recipe = busyRecipe(frame, mask);
    // Rendered before the threads start and only read by them afterwards.
    const Pixels reference(recipe, {0, 0, 320, 180});

    std::vector<std::thread> threads;
    std::atomic<int> mismatches{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            // Each thread has a renderer of its own, while the recipe and its nodes are shared by
            // all four.
            FrameRenderer renderer({320, 180});
            for (int i = 0; i < 10; ++i) {
                const auto buffer = renderer.render(recipe);
                for (int y = 0; y < 180 && buffer; ++y) {
                    // Row 179 of the buffer is the bottom one, which the reference calls y = 0.
                    const std::uint8_t* row = buffer->row(179 - y);
                    for (int x = 0; x < 320; ++x) {
                        const Rgba expected = reference.at(x, y);
                        // The buffer stores its bytes as blue, green, red, alpha.
                        if (row[x * 4 + 2] != expected.r || row[x * 4 + 1] != expected.g ||
                            row[x * 4] != expected.b || row[x * 4 + 3] != expected.a) {
                            ++mismatches;
                        }
                    }
                }
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(mismatches.load(), 0);
}

TEST(Evaluation, EmptyImageRendersTransparent) {
    const Pixels out(Image(), {0, 0, 4, 4});
    EXPECT_EQ(out.at(2, 2), (Rgba{}));
    EXPECT_TRUE(Image().extent().isEmpty());
    // A blur usually widens an image, but an empty one has to stay empty.
    EXPECT_TRUE(Image().gaussianBlurred(3).extent().isEmpty());
}

TEST(ImageSources, BitmapIsStoredPremultiplied) {
    QImage bitmap(2, 2, QImage::Format_ARGB32);
    bitmap.fill(QColor(255, 0, 0, 128));
    bitmap.setPixelColor(0, 0, QColor(0, 0, 255, 255));  // top left
    const Pixels out(Image::fromBitmap(bitmap), {0, 0, 2, 2});
    // Red is multiplied by alpha: 255 × 128 / 255 = 128.
    EXPECT_EQ(out.at(1, 0), (Rgba{128, 0, 0, 128}));
    // The pixel set at the bitmap's top left is found at y = 1, as y rises upwards here.
    EXPECT_EQ(out.at(0, 1), (Rgba{0, 0, 255, 255}));
}

TEST(BlurredBackground, FillsThePersonsPlaceWithTheRoomAtFullBrightness) {
    // A flat room and a person covering the middle: the blurred room behind the person is the
    // room's colour everywhere, opaque, with no darkening where the person was.
    const PixelBuffer frame = makeBuffer(320, 180, [](int, int) {
        return Rgba{200, 100, 50, 255};
    });
    // A disc of radius 15 in the mask, which is 60 pixels in the frame.
    const PixelBuffer mask = makeMask(80, 45, [](int x, int y) {
        return (x - 40) * (x - 40) + (y - 22) * (y - 22) < 15 * 15 ? 255 : 0;
    });
    const Image m = Image::fromPixelBuffer(mask).transformed(AffineTransform::scale(4, 4));
    // A blur of 3 reaches far less than the person's radius of 60, so the middle of the gap must
    // be filled by other means than the blur's own spread. One of 60 mixes the person's place with
    // the room all around.
    for (double sigma : {3.0, 60.0}) {
        const Image back = BackgroundCompositor::blurred(Image::fromPixelBuffer(frame), m, sigma);
        EXPECT_EQ(back.extent(), (Rect{0, 0, 320, 180}));
        const Pixels out(back, {0, 0, 320, 180});
        for (int y = 0; y < 180; y += 9) {
            for (int x = 0; x < 320; x += 9) {
                const Rgba p = out.at(x, y);
                EXPECT_NEAR(p.r, 200, 1) << sigma << " " << x << "," << y;
                EXPECT_NEAR(p.g, 100, 1) << sigma << " " << x << "," << y;
                EXPECT_NEAR(p.b, 50, 1) << sigma << " " << x << "," << y;
                EXPECT_EQ(p.a, 255);
            }
        }
    }
}

TEST(BlurredBackground, KeepsThePersonsColourOutOfTheRoom) {
    // A red person on a blue room: after the blur, the room next to the person stays blue.
    const PixelBuffer frame = makeBuffer(320, 180, [](int x, int) {
        return x >= 140 && x < 180 ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 255, 255};
    });
    // Columns 35 to 44 times 4 give 140 to 179, exactly the red columns of the frame.
    const PixelBuffer mask =
        makeMask(80, 45, [](int x, int) { return x >= 35 && x < 45 ? 255 : 0; });
    const Image m = Image::fromPixelBuffer(mask).transformed(AffineTransform::scale(4, 4));
    const Pixels out(BackgroundCompositor::blurred(Image::fromPixelBuffer(frame), m, 60),
                     {0, 0, 320, 180});
    // Columns on both sides of the person, the nearest 10 pixels away. With a sigma of 60 a plain
    // blur would carry red well into them, so the person has to be left out before blurring.
    for (int x : {0, 100, 130, 200, 319}) {
        EXPECT_LT(out.at(x, 90).r, 8) << x;
        EXPECT_GT(out.at(x, 90).b, 247) << x;
    }
}

}  // namespace
}  // namespace tavorix
