#include "effects/looks/SteadyPicture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "effects/kernels/Shader.h"
#include "fakes/TestPictures.h"
#include "imaging/exec/FrameRenderer.h"

namespace tavorix {
namespace {

constexpr int width = 1920;
constexpr int height = 1080;

// A still scene as a camera gives it: `picture` (by default a ramp of brightness across the
// frame over stripes 40 pixels high) plus noise of about `noise` levels per channel, different
// in every frame (a fixed sequence), and `lift` added.
class NoisyScene {
public:
    explicit NoisyScene(int noise, QImage picture = ramp()) : noise_(noise), picture_(picture) {}

    static QImage ramp() {
        QImage bitmap(width, height, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const int v = 30 + 150 * x / width + (y / 40 % 2) * 25;
                bitmap.setPixelColor(x, y, QColor(v, v - 10, v - 20));
            }
        }
        return bitmap;
    }

    PixelBuffer next(int lift = 0) {
        QImage bitmap = picture_.copy();
        for (int y = 0; y < height; ++y) {
            auto* p = bitmap.scanLine(y);
            for (int x = 0; x < width; ++x, p += 4) {
                for (int c = 0; c < 3; ++c)
                    p[c] = std::uint8_t(std::clamp(p[c] + lift + jitter(), 0, 255));
            }
        }
        return fakes::bufferOf(bitmap);
    }

private:
    // Roughly normal: the sum of three uniform draws, scaled.
    int jitter() {
        int sum = 0;
        for (int i = 0; i < 3; ++i) {
            state_ = state_ * 6364136223846793005u + 1442695040888963407u;
            sum += int(state_ >> 56) - 128;
        }
        return sum * noise_ / 128;
    }

    int noise_;
    QImage picture_;
    std::uint64_t state_ = 0x9e3779b97f4a7c15u;
};

// The mask: the person over the right two thirds of the frame.
Image personMask() {
    return Image::fromPixelBuffer(fakes::rectangleMask(192, 108, 64, 0, 192, 108))
        .transformed(AffineTransform::scale(10, 10));
}

// The share of pixels from column x0 on some channel of which differs by more than `levels`
// between a and b.
double changedShare(const PixelBuffer& a, const PixelBuffer& b, int levels, int x0 = 0) {
    long changed = 0;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* p = a.row(y) + 4 * x0;
        const std::uint8_t* q = b.row(y) + 4 * x0;
        for (int x = x0; x < width; ++x, p += 4, q += 4) {
            changed += std::abs(p[0] - q[0]) > levels || std::abs(p[1] - q[1]) > levels ||
                       std::abs(p[2] - q[2]) > levels;
        }
    }
    return double(changed) / double((width - x0) * height);
}

TEST(SteadyPictureTest, TheCartoonsLevelsHoldUnderSmallNoise) {
    const QImage photo(QStringLiteral(TAVORIX_TEST_DATA_DIR "/astronaut.png"));
    ASSERT_FALSE(photo.isNull());
    NoisyScene scene(
        4, photo.scaled(width, height).convertToFormat(QImage::Format_ARGB32_Premultiplied));
    SteadyPicture steady;
    FrameRenderer renderer(outputSize);
    const Image mask = personMask();
    const Rect frame = Rect::ofSize(outputSize);
    // Where the person is (outside, the live noise passes as it is).
    constexpr int inside = 650;
    std::optional<PixelBuffer> before, beforeRaw;
    int flickering = 0, flickeringRaw = 0;
    for (int i = 0; i < 10; ++i) {
        const Image live = Image::fromPixelBuffer(scene.next());
        const auto painted = renderer.render(
            *applyShader(Shader::cartoon, frame, {steady.steadied(live, mask), mask}));
        const auto raw = renderer.render(*applyShader(Shader::cartoon, frame, {live, mask}));
        ASSERT_TRUE(painted && raw);
        // From the fourth frame on, the noise has settled: six pairs.
        if (i >= 4) {
            flickering += changedShare(*before, *painted, 8, inside) > 0.01;
            flickeringRaw += changedShare(*beforeRaw, *raw, 8, inside) > 0.01;
        }
        before = painted;
        beforeRaw = raw;
    }
    // The same scene painted from the live frames shimmers in every pair.
    EXPECT_EQ(flickeringRaw, 6);
    EXPECT_EQ(flickering, 0);
}

TEST(SteadyPictureTest, AChangeBeyondTheNoiseIsTakenAtOnce) {
    NoisyScene scene(0);
    SteadyPicture steady;
    FrameRenderer renderer(outputSize);
    const Image mask = personMask();
    for (int i = 0; i < 3; ++i)
        steady.steadied(Image::fromPixelBuffer(scene.next()), mask);
    const PixelBuffer lit = scene.next(50);
    const auto held = renderer.render(steady.steadied(Image::fromPixelBuffer(lit), mask));
    ASSERT_TRUE(held);
    EXPECT_LT(changedShare(*held, lit, 1), 0.001);
}

TEST(SteadyPictureTest, OutsideThePersonAndAtFirstTheLivePictureIsGivenAsItIs) {
    NoisyScene scene(6);
    SteadyPicture steady;
    FrameRenderer renderer(outputSize);
    const Image mask = personMask();
    const PixelBuffer first = scene.next();
    const auto held = renderer.render(steady.steadied(Image::fromPixelBuffer(first), mask));
    ASSERT_TRUE(held);
    EXPECT_EQ(changedShare(*held, first, 0), 0);
    const PixelBuffer second = scene.next();
    const auto next = renderer.render(steady.steadied(Image::fromPixelBuffer(second), mask));
    ASSERT_TRUE(next);
    int outside = 0, inside = 0;
    for (int y = 0; y < height; y += 5) {
        for (int x = 0; x < width; x += 5) {
            const bool same = fakes::colourAt(*next, x, y) == fakes::colourAt(second, x, y);
            if (x < 630)
                outside += !same;
            else if (x >= 650)
                inside += !same;
        }
    }
    EXPECT_EQ(outside, 0);
    EXPECT_GT(inside, 10000);
    steady.clear();
    EXPECT_FALSE(steady.holds());
}

}  // namespace
}  // namespace tavorix
