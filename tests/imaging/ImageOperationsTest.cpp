/*
 * Tests the single image operations: blending, blurring, dilation, colour matrices, clamping,
 * transforms, tiling, gradients and motion blur. Each test builds a small image from a constant
 * colour, a generated buffer or a gradient, applies an operation, then checks the resulting
 * extent, the rendered pixels or both. Expected values come from formulas written out here or from
 * reference filters computed directly in double precision. Where an operation has a quicker path
 * for a special case, a nearly identical input is sent down the general path and the two results
 * are compared. Colours are given premultiplied, so a channel normally stays at or below its
 * alpha.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "ImagingTestSupport.h"
#include "imaging/recipe/Image.h"

namespace tavorix {
namespace {

using testing::makeBuffer;
using testing::makeMask;
using testing::Pixels;
using testing::Rgba;

Image patch(Color c, double size = 4) {
    return Image::constant(c).cropped({0, 0, size, size});
}

// Renders the 4 x 4 area at the origin. The default pixel (1, 1) lies inside a default patch, away
// from its edges.
Rgba pixelOf(const Image& image, int x = 1, int y = 1) {
    return Pixels(image, {0, 0, 4, 4}).at(x, y);
}

// Turns expected channel values from 0 to 1 into bytes, clamping first, so an expression may
// overshoot. The formulas can thus stand in the test unrounded.
Rgba bytes(double r, double g, double b, double a) {
    auto q = [](double v) { return int(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    return {q(r), q(g), q(b), q(a)};
}

struct BlendCase {
    const char* name;
    Color input, background;
    Rgba expected;
};

class CompositingTest : public ::testing::TestWithParam<BlendCase> {};

TEST_P(CompositingTest, ComputesTheFormulaOnPremultipliedValues) {
    const BlendCase c = GetParam();
    const Image in = patch(c.input), bg = patch(c.background);
    const std::string name = c.name;
    Image out;
    // The prefix of the case name picks the operation, so overClear runs composited and
    // multiplyOpaque runs multiplyComposited. A new row needs one of these four prefixes, or no
    // blend is applied at all. The name also becomes the test's suffix, which GoogleTest requires
    // to be unique and made of letters, digits or underscores.
    if (name.starts_with("over"))
        out = in.composited(bg);
    if (name.starts_with("multiply"))
        out = in.multiplyComposited(bg);
    if (name.starts_with("addition"))
        out = in.additionComposited(bg);
    if (name.starts_with("screen"))
        out = in.screenBlended(bg);
    EXPECT_EQ(pixelOf(out), c.expected);
}

// Pure red at half opacity: premultiplied, its red is 0.5 and not 1.
const Color halfRed{0.5f, 0, 0, 0.5f};
const Color blueish{0.2f, 0.4f, 0.8f, 1};

// With i the input and b the background, over is i + b · (1 - i.a), and multiply is i · b + i · (1
// - b.a) + b · (1 - i.a). Addition is i + b, with alpha 1.5 cut to 1, and screen is i + b - i · b.
// For the red of halfRed on blueish they give 0.6, 0.1 + 0 + 0.1 = 0.2, 0.7 and 0.6.
INSTANTIATE_TEST_SUITE_P(
    Modes, CompositingTest,
    ::testing::Values(BlendCase{"over", halfRed, blueish, bytes(0.5 + 0.2 * 0.5, 0.2, 0.4, 1)},
                      BlendCase{"overClear", Color::clear(), blueish, bytes(0.2, 0.4, 0.8, 1)},
                      BlendCase{"multiply", halfRed, blueish,
                                bytes(0.5 * 0.2 + 0 + 0.2 * 0.5, 0.4 * 0.5, 0.8 * 0.5, 1)},
                      BlendCase{"multiplyOpaque", Color{0.5f, 0.5f, 1, 1}, blueish,
                                bytes(0.1, 0.2, 0.8, 1)},
                      BlendCase{"addition", halfRed, blueish, bytes(0.7, 0.4, 0.8, 1)},
                      BlendCase{"screen", halfRed, blueish, bytes(0.5 + 0.2 - 0.1, 0.4, 0.8, 1)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RedMaskBlend, MixesBackgroundTowardsInputByTheMaskRed) {
    const Color in{0.9f, 0.6f, 0.3f, 1}, bg{0.1f, 0.2f, 0.5f, 1};
    for (float m : {0.0f, 0.25f, 0.5f, 1.0f}) {
        // Only the red of the mask counts.
        const Image mask = patch(Color{m, 1 - m, 0.3f, 1});
        const Rgba out = pixelOf(patch(in).blendedWithRedMask(patch(bg), mask));
        const Rgba expected = bytes(0.1 + 0.8 * m, 0.2 + 0.4 * m, 0.5 - 0.2 * m, 1);
        // Within the rounding of an exact half.
        EXPECT_NEAR(out.r, expected.r, 1) << m;
        EXPECT_NEAR(out.g, expected.g, 1) << m;
        EXPECT_NEAR(out.b, expected.b, 1) << m;
        EXPECT_EQ(out.a, 255);
    }
}

TEST(RedMaskBlend, StretchedOneChannelMaskSelectsThePerson) {
    // A quarter-size mask, person on the left half, stretched over the frame.
    const PixelBuffer mask = makeMask(16, 8, [](int x, int) { return x < 8 ? 255 : 0; });
    const Image m = Image::fromPixelBuffer(mask).transformed(AffineTransform::scale(4, 4));
    const Image person = patch(Color{1, 0, 0, 1}, 64), room = patch(Color{0, 0, 1, 1}, 64);
    const Pixels out(person.blendedWithRedMask(room, m), {0, 0, 64, 32});
    EXPECT_EQ(out.at(5, 10), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(out.at(60, 10), (Rgba{0, 0, 255, 255}));
    // Pixel 31 sits on the soft border. Its centre maps to mask index 31.5 / 4 - 0.5 = 7.375, a
    // mix of 0.625 person and 0.375 room, or 159 red and 96 blue. The two weights must add up to
    // one, so the levels add up to 255.
    EXPECT_EQ(out.at(31, 10).r + out.at(31, 10).b, 255);
}

// Reference: the blur of a vertical step edge (white for x < edge) with a sampled, normalised
// Gaussian kernel, computed directly (reach 6σ: within rounding of the 3σ of the extent).
double referenceStep(double sigma, int x, int edge) {
    const int reach = int(std::ceil(6 * sigma));
    double sum = 0, white = 0;
    for (int k = -reach; k <= reach; ++k) {
        const double w = std::exp(-double(k) * k / (2 * sigma * sigma));
        sum += w;
        // The picture counts as white without end to the left and black without end to the right.
        // Just left of the edge, at x = edge - 1, the middle tap still falls on white and k = 1 is
        // the first on black.
        if (x + k < edge)
            white += w;
    }
    return 255 * white / sum;
}

TEST(GaussianBlur, MatchesAReferenceKernelForSmallAndLargeSigmas) {
    const int width = 400, edge = 200;
    // Repeating the edges gives the blur the endless step that the reference assumes. At sigma 45
    // the kernel reaches well past the 200 pixels on either side, and transparency there would
    // darken the white half.
    const Image step = Image::fromPixelBuffer(makeBuffer(width, 8, [](int x, int) {
                           return x < edge ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 0, 255};
                       })).clampedToExtent();
    for (double sigma : {0.75, 2.0, 5.5, 15.0, 45.0}) {
        const Pixels out(step.gaussianBlurred(sigma), {0, 0, width, 8});
        for (int x = 0; x < width; ++x) {
            EXPECT_NEAR(out.at(x, 4).r, referenceStep(sigma, x, edge), 1.01)
                << "sigma " << sigma << " x " << x;
        }
    }
}

TEST(GaussianBlur, WideBlursOfNoiseMatchADirectlySampledKernel) {
    // Noise has detail at every scale, the hardest case for a blur computed on a coarser grid.
    const int width = 150, height = 90;
    std::vector<int> grey(std::size_t(width * height));
    // A fixed start value makes the noise the same on each run. The state is unsigned, so its
    // overflow wraps in a defined way.
    unsigned state = 12345;
    for (int& v : grey) {
        state = state * 1103515245u + 12345u;
        v = int((state >> 16) % 256);
    }
    const Image noise = Image::fromPixelBuffer(makeBuffer(width, height, [&](int x, int y) {
                            const int v = grey[std::size_t(y * width + x)];
                            return Rgba{v, v, v, 255};
                        })).clampedToExtent();
    for (double sigma : {6.0, 12.0, 24.0, 45.0}) {
        // The sampled kernel along x, then along y, over the edge-repeated picture.
        const int reach = int(std::ceil(6 * sigma));
        std::vector<double> w;
        double sum = 0;
        for (int k = -reach; k <= reach; ++k)
            sum += w.emplace_back(std::exp(-double(k) * k / (2 * sigma * sigma)));
        // Reads outside the picture take the nearest edge pixel, to match the clamped extent of
        // the noise image.
        const auto at = [&](const std::vector<double>& p, int x, int y) {
            return p[std::size_t(std::clamp(y, 0, height - 1) * width +
                                 std::clamp(x, 0, width - 1))];
        };
        // A Gaussian separates into a pass along x and one along y, so two loops over 2 · reach +
        // 1 taps replace a square of them. The values between the passes stay in double precision,
        // so the reference is not rounded before the comparison.
        std::vector<double> picture(grey.begin(), grey.end()), across(picture.size()),
            expected(picture.size());
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                double a = 0;
                for (int k = -reach; k <= reach; ++k)
                    a += w[std::size_t(k + reach)] * at(picture, x + k, y);
                across[std::size_t(y * width + x)] = a / sum;
            }
        }
        // This pass must read the finished result of the first one, hence the separate array.
        // Repeating its top and bottom rows equals blurring rows that were already repeated.
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                double a = 0;
                for (int k = -reach; k <= reach; ++k)
                    a += w[std::size_t(k + reach)] * at(across, x, y + k);
                expected[std::size_t(y * width + x)] = a / sum;
            }
        }
        // The plain blur within a level; the coarse one, on a grid twice as coarse, within two.
        const std::pair<Image, double> blurs[] = {{noise.gaussianBlurred(sigma), 1.0},
                                                  {noise.gaussianBlurredCoarsely(sigma), 2.0}};
        for (const auto& [blurred, tolerance] : blurs) {
            const Pixels out(blurred, {0, 0, double(width), double(height)});
            // Keeps the largest error and checks it once, so a failing blur reports one line and
            // not one for each of 13500 pixels.
            double worst = 0;
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    worst = std::max(
                        worst, std::abs(out.at(x, y).r - expected[std::size_t(y * width + x)]));
                }
            }
            EXPECT_LE(worst, tolerance) << "sigma " << sigma;
        }
    }
}

TEST(GaussianBlur, ExtentGrowsByThreeSigma) {
    // The margin is 3 · 2 = 6 on each side, so a side of 10 becomes 10 + 12 = 22. An infinite
    // extent stays infinite.
    EXPECT_EQ(patch(Color::white(), 10).gaussianBlurred(2).extent(), (Rect{-6, -6, 22, 22}));
    EXPECT_TRUE(patch(Color::white()).clampedToExtent().gaussianBlurred(4).extent().isInfinite());
}

TEST(MorphologyMaximum, DilatesOverADisc) {
    const PixelBuffer dot = makeBuffer(21, 21, [](int x, int y) {
        return x == 10 && y == 10 ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 0, 255};
    });
    const double radius = 3.5;
    const Image grown = Image::fromPixelBuffer(dot).morphologyMaximum(radius);
    EXPECT_EQ(grown.extent(), (Rect{-3.5, -3.5, 28, 28}));
    const Pixels out(grown, {0, 0, 21, 21});
    for (int y = 0; y < 21; ++y) {
        for (int x = 0; x < 21; ++x) {
            // Compares squared distances with 3.5² = 12.25. An offset of (3, 1) gives 10 and is
            // white, while (3, 2) gives 13 and stays black, which tells a disc from a square.
            const int d2 = (x - 10) * (x - 10) + (y - 10) * (y - 10);
            EXPECT_EQ(out.at(x, y).r, d2 <= radius * radius ? 255 : 0) << x << "," << y;
        }
    }
}

// Each of r, g, b and a holds the weights of the four input channels for one output channel, and
// bias is added afterwards.
struct MatrixCase {
    const char* name;
    Color input;
    Vec4 r, g, b, a, bias;
    Rgba expected;
};

class ColorMatrixTest : public ::testing::TestWithParam<MatrixCase> {};

TEST_P(ColorMatrixTest, WorksOnUnpremultipliedColour) {
    const MatrixCase c = GetParam();
    EXPECT_EQ(pixelOf(patch(c.input).colorMatrix(c.r, c.g, c.b, c.a, c.bias)), c.expected);
}

// The input is divided by its alpha, sent through the matrix, clamped and multiplied by the new
// alpha. In the opaque case (0.25, 0.125, 0, 0.5) becomes (0.5, 0.25, 0), and alpha 0 + 1 leaves
// it so. In the ramp case red is 4 · 0.6 - 1.6 = 0.8 and blue is -2.4 + 1.6 = -0.8, cut to 0. In
// alphaClamped, alpha 0.5 · 3 = 1.5 is cut to 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, ColorMatrixTest,
    ::testing::Values(MatrixCase{"identity",
                                 Color{0.25f, 0.125f, 0, 0.5f},
                                 {1, 0, 0, 0},
                                 {0, 1, 0, 0},
                                 {0, 0, 1, 0},
                                 {0, 0, 0, 1},
                                 {},
                                 bytes(0.25, 0.125, 0, 0.5)},
                      // The normalised-blur use: alpha replaced by 1, colour kept un-premultiplied.
                      MatrixCase{"opaque",
                                 Color{0.25f, 0.125f, 0, 0.5f},
                                 {1, 0, 0, 0},
                                 {0, 1, 0, 0},
                                 {0, 0, 1, 0},
                                 {0, 0, 0, 0},
                                 {0, 0, 0, 1},
                                 bytes(0.5, 0.25, 0, 1)},
                      MatrixCase{"darken",
                                 Color{0.8f, 0.4f, 0.2f, 1},
                                 {0.5f, 0, 0, 0},
                                 {0, 0.5f, 0, 0},
                                 {0, 0, 0.5f, 0},
                                 {0, 0, 0, 1},
                                 {},
                                 bytes(0.4, 0.2, 0.1, 1)},
                      MatrixCase{"ramp",
                                 Color{0.6f, 0.6f, 0.6f, 1},
                                 {4, 0, 0, 0},
                                 {4, 0, 0, 0},
                                 {-4, 0, 0, 0},
                                 {0, 0, 0, 1},
                                 {-1.6f, -1.6f, 1.6f, 0},
                                 bytes(0.8, 0.8, 0, 1)},
                      MatrixCase{"alphaClamped",
                                 Color{0.5f, 0.5f, 0.5f, 0.5f},
                                 {1, 0, 0, 0},
                                 {0, 1, 0, 0},
                                 {0, 0, 1, 0},
                                 {0, 0, 0, 3},
                                 {},
                                 bytes(1, 1, 1, 1)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ColorMatrix, BiasedAlphaCoversEverything) {
    const Image opaque =
        patch(Color::clear(), 2)
            .colorMatrix({1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {}, {0.5f, 0, 0, 1});
    // The bias turns even transparent pixels opaque, so the result cannot end where the patch
    // does. Pixel (3, 3) lies outside the 2 x 2 patch and must still show the biased red, 0.5 ·
    // 255 rounded to 128.
    EXPECT_TRUE(opaque.extent().isInfinite());
    EXPECT_EQ(pixelOf(opaque, 3, 3), (Rgba{128, 0, 0, 255}));
}

// Divided by alpha 0.6, the first colour is (1.5, 0.5, -0.33). Clamping to 0 through 1 and
// multiplying back gives (0.6, 0.3, 0), whereas clamping the premultiplied values would leave red
// at 0.9.
TEST(ColorClamp, ClampsUnpremultipliedChannels) {
    // Colour above its alpha (as after an addition) comes back to at most the alpha.
    EXPECT_EQ(pixelOf(patch(Color{0.9f, 0.3f, -0.2f, 0.6f}).colorClamped()),
              bytes(0.6, 0.3, 0, 0.6));
    // With limits of 0.2 and 0.5, 0.9 drops to 0.5, 0.1 rises to 0.2, and 0.3 lies between them
    // and is kept.
    EXPECT_EQ(pixelOf(patch(Color{0.9f, 0.3f, 0.1f, 1})
                          .colorClamped({0.2f, 0.2f, 0.2f, 0}, {0.5f, 0.5f, 0.5f, 1})),
              bytes(0.5, 0.3, 0.2, 1));
}

TEST(HighQualityDownsample, CheckerboardShrunkFourTimesIsFlatGrey) {
    const PixelBuffer board = makeBuffer(64, 64, [](int x, int y) {
        const int v = (x + y) % 2 ? 255 : 0;
        return Rgba{v, v, v, 255};
    });
    for (double scale : {0.125, 0.25, 0.5}) {
        const Image small =
            Image::fromPixelBuffer(board).transformed(AffineTransform::scale(scale, scale), true);
        // The three scales give 8, 16 and 32 pixels a side. At 0.25 an output pixel stands for a 4
        // x 4 block, half of it white, hence 127.5. Checking alpha on each pixel also shows that
        // the borders take in nothing from outside the picture.
        const Pixels out(small, {0, 0, 64 * scale, 64 * scale});
        for (int y = 0; y < out.height(); ++y) {
            for (int x = 0; x < out.width(); ++x) {
                EXPECT_NEAR(out.at(x, y).r, 128, 1) << scale;
                EXPECT_EQ(out.at(x, y).a, 255);
            }
        }
    }
}

TEST(Geometry, ClampRepeatsEdgePixelsAndCropCuts) {
    const PixelBuffer quad = makeBuffer(2, 2, [](int x, int y) {
        return Rgba{x * 255, y * 255, 0, 255};
    });
    const Image image = Image::fromPixelBuffer(quad);
    const Image clamped = image.clampedToExtent();
    EXPECT_TRUE(clamped.extent().isInfinite());
    // The area starts at (-10, -10), so index (i, j) reads the point (i - 10, j - 10).
    const Pixels far(clamped, {-10, -10, 30, 30});
    EXPECT_EQ(far.at(0, 0), (Rgba{0, 0, 0, 255}));     // (-10, -10) → (0, 0)
    EXPECT_EQ(far.at(29, 0), (Rgba{255, 0, 0, 255}));  // (19, -10) → (1, 0)
    EXPECT_EQ(far.at(5, 29), (Rgba{0, 255, 0, 255}));  // (-5, 19) → (0, 1)

    // The crop is wider than the source: column -1 and row 2 exist only because the edges were
    // repeated first. Cropping the plain image to this rectangle would leave them without source
    // pixels.
    const Image cut = clamped.cropped({-1, 0, 2, 3});
    EXPECT_EQ(cut.extent(), (Rect{-1, 0, 2, 3}));
    const Pixels out(cut, {-2, -1, 4, 5});
    EXPECT_EQ(out.at(0, 1), (Rgba{}));                // (-2, 0): outside
    EXPECT_EQ(out.at(1, 1), (Rgba{0, 0, 0, 255}));    // (-1, 0)
    EXPECT_EQ(out.at(2, 3), (Rgba{0, 255, 0, 255}));  // (0, 2)
    EXPECT_EQ(out.at(3, 1), (Rgba{}));                // (1, 0): outside
    EXPECT_EQ(out.at(1, 0), (Rgba{}));                // (-1, -1): outside
}

TEST(Geometry, BilinearTransformPutsEveryPointWhereTheTransformSays) {
    // A point-like pixel moved by a rotation of 90° about the origin and a shift.
    const PixelBuffer dot = makeBuffer(10, 10, [](int x, int y) {
        return x == 7 && y == 2 ? Rgba{255, 255, 255, 255} : Rgba{};
    });
    // The order matters: the turn comes first, then the shift. Shifting first would carry the dot
    // around the origin as well and land it elsewhere.
    const AffineTransform t =
        AffineTransform::rotation(M_PI / 2).then(AffineTransform::translation(20, 0));
    const Image moved = Image::fromPixelBuffer(dot).transformed(t);
    // Centre (7.5, 2.5) → (-2.5, 7.5) + (20, 0) = (17.5, 7.5): pixel (17, 7).
    const Pixels out(moved, {10, 0, 10, 10});
    EXPECT_EQ(out.at(7, 7).r, 255);
    EXPECT_EQ(out.at(7, 7).a, 255);
    EXPECT_EQ(out.at(6, 7).a, 0);
    EXPECT_EQ(out.at(7, 8).a, 0);
    // Transparent outside the extent: half a pixel shift blends the edge with nothing.
    const Image half = Image::fromPixelBuffer(makeBuffer(4, 4, [](int, int) {
                           return Rgba{255, 255, 255, 255};
                       })).transformed(AffineTransform::translation(0.5, 0));
    const Pixels edge(half, {0, 0, 5, 4});
    EXPECT_EQ(edge.at(0, 1).a, 128);
    EXPECT_EQ(edge.at(2, 1).a, 255);
    EXPECT_EQ(edge.at(4, 1).a, 128);
}

TEST(AffineTile, RepeatsTheImageEverywhere) {
    const PixelBuffer quad = makeBuffer(2, 3, [](int x, int y) {
        return Rgba{x * 255, y * 100, 0, 255};
    });
    const Image tiled =
        Image::fromPixelBuffer(quad).affineTiled(AffineTransform::translation(1, 0));
    EXPECT_TRUE(tiled.extent().isInfinite());
    const Pixels out(tiled, {-100, -50, 10, 9});
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 10; ++x) {
            // The remainder in C++ keeps the sign of the dividend, so the period is added and the
            // remainder taken again. For x = 0, -101 % 2 is -1, and (-1 + 2) % 2 = 1. The extra -1
            // undoes the tile's shift by one.
            const int sx = ((x - 100 - 1) % 2 + 2) % 2;
            const int sy = ((y - 50) % 3 + 3) % 3;
            EXPECT_EQ(out.at(x, y), (Rgba{sx * 255, sy * 100, 0, 255})) << x << "," << y;
        }
    }
}

TEST(AffineTile, UnturnedTilesMatchTheGeneralSampling) {
    const PixelBuffer pattern = makeBuffer(24, 18, [](int x, int y) {
        return Rgba{(x * 37 + y * 11) % 256, (x * y) % 256, (y * 23) % 256, 255};
    });
    const Image image = Image::fromPixelBuffer(pattern);
    // Tiles measure 36 by 13.5 pixels and start at fractional positions, so their seams fall
    // between pixel centres. The area of 90 by 70 spans several of them both ways.
    const AffineTransform tile =
        AffineTransform::scale(1.5, 0.75).then(AffineTransform::translation(0.3, 2.6));
    // A hair of a turn takes the path that works out every sample on its own.
    const Pixels fast(image.affineTiled(tile), {-40, -30, 90, 70});
    // Over this area a turn of 1e-9 moves a sample by far less than a millionth of a pixel, so a
    // larger difference would come from the two paths themselves.
    const Pixels turned(image.affineTiled(tile.then(AffineTransform::rotation(1e-9))),
                        {-40, -30, 90, 70});
    EXPECT_LE(testing::maxDifference(fast, turned), 1);
}

TEST(LinearGradient, RampsBetweenThePointsAndIsConstantBeyond) {
    const Image g = Image::linearGradient({10, 0}, Color::black(), {110, 0}, Color::white());
    EXPECT_TRUE(g.extent().isInfinite());
    const Pixels out(g, {0, 0, 120, 1});
    EXPECT_EQ(out.at(0, 0), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(out.at(119, 0), (Rgba{255, 255, 255, 255}));
    // Colour is taken at the pixel centre: 59.5 lies 49.5 along the 100 from start to end, which
    // gives 126.
    EXPECT_EQ(out.at(59, 0).r, int(std::lround(49.5 / 100 * 255)));
}

TEST(LinearGradient, AsAMaskItBlendsByItsOwnRed) {
    // Slanted, over an odd width, so that every column of a row is worked out apart.
    const Image g = Image::linearGradient({3, -2}, Color::black(), {40, 9}, Color::white());
    const Image white = Image::constant(Color::white());
    const Image black = Image::constant(Color::black());
    // White over black through a mask yields the mask's red in each channel. The gradient is grey,
    // so the blend must equal the gradient drawn directly, here without tolerance.
    const Pixels masked(white.blendedWithRedMask(black, g), {-5, -7, 53, 23});
    const Pixels colour(g, {-5, -7, 53, 23});
    EXPECT_EQ(masked, colour);
}

TEST(MotionBlur, AveragesAlongTheDirection) {
    // A horizontal line blurred vertically spreads evenly over 2·radius + 1 rows.
    const PixelBuffer line = makeBuffer(8, 31, [](int, int y) {
        return y == 15 ? Rgba{255, 255, 255, 255} : Rgba{};
    });
    const Pixels out(Image::fromPixelBuffer(line).motionBlurred(5, M_PI / 2), {0, 0, 8, 31});
    for (int y = 0; y < 31; ++y) {
        // Radius 5 covers 11 rows, and one of them holds the line, so rows 10 to 20 get 255 / 11,
        // rounded to 23. Rows beyond must stay empty.
        EXPECT_EQ(out.at(3, y).a, std::abs(y - 15) <= 5 ? int(std::lround(255.0 / 11)) : 0) << y;
    }
}

TEST(MotionBlur, AlongAnAxisMatchesTheSampledAverage) {
    const PixelBuffer pattern = makeBuffer(64, 48, [](int x, int y) {
        return Rgba{(x * 37 + y * 11) % 256, (x * y) % 256, (y * 23) % 256, 255};
    });
    const Image image = Image::fromPixelBuffer(pattern);
    // M_PI / 2 is not exactly a right angle, and its cosine comes out near 6e-17, not 0. The axis
    // cases therefore include directions that are only nearly on the axis.
    for (double angle : {0.0, M_PI / 2, M_PI}) {
        // A hair off the axis takes the general path of bilinear samples.
        const Pixels fast(image.motionBlurred(7, angle), {-8, -8, 80, 64});
        // Across a radius of 7 the extra 1e-7 shifts the farthest sample by under a millionth of a
        // pixel. The area exceeds the picture by 8 on each side, so the whole smeared border is
        // compared too.
        const Pixels sampled(image.motionBlurred(7, angle + 1e-7), {-8, -8, 80, 64});
        EXPECT_LE(testing::maxDifference(fast, sampled), 1) << angle;
    }
}

}  // namespace
}  // namespace tavorix
