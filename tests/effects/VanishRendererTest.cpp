/*
 * Tests the two ways a person vanishes from the picture, the wipe and the burn, from the noise up
 * to whole frames. The noise tests compare single values with figures worked out separately, then
 * look at the order and turbulence pictures made from them. The renderer tests draw frames from
 * plain colours and sample them where the result is known. The last ones draw the same burn by two
 * routes, as recipe and fused burn, with and without rewrite rules, or with two instruction sets,
 * and limit the difference.
 */
#include "effects/vanish/VanishRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

#include "KernelFixtures.h"
#include "effects/vanish/BurnColour.h"
#include "effects/vanish/BurnFragment.h"
#include "effects/vanish/BurnNoise.h"
#include "effects/vanish/BurnRecipe.h"
#include "fakes/TestPictures.h"
#include "imaging/exec/FrameRenderer.h"
#include "imaging/exec/RenderContext.h"
#include "imaging/plan/BuiltInRules.h"
#include "vision/ModelLocator.h"
#include "vision/PersonSegmenter.h"
#include "vision/VisionTestData.h"

namespace tavorix {
namespace {

// Person and room differ by far more than the tolerance of 8 used below, so a sampled pixel can
// match only one of them.
const QColor personColour(200, 60, 40);
const QColor roomColour(30, 60, 200);
constexpr Rect frame{0, 0, 1920, 1080};

Image solid(QColor colour) {
    return Image::fromPixelBuffer(fakes::solidBuffer(1920, 1080, colour));
}

// A person standing in the middle of a 192 × 108 mask: columns 48…143, from row 38 down.
PixelBuffer standingPerson() {
    // The right and bottom bounds are exclusive: 144 and 108 end the person at column 143 and at
    // the last row.
    return fakes::rectangleMask(192, 108, 48, 38, 144, 108);
}

// The colour of a rendered picture at (x, y), y up.
QColor colourAt(const QImage& bitmap, int x, int y) {
    // The picture is stored from the top row down, so in a 1080-row picture y 0 reads row 1079.
    return fakes::colourAt(bitmap, x, bitmap.height() - 1 - y);
}

// The mean grey (0…1) of row y (y up) of a rendered picture.
double rowMean(const QImage& bitmap, int y) {
    double sum = 0;
    // Red alone stands for the grey, which holds for pictures whose colour channels are equal.
    for (int x = 0; x < bitmap.width(); ++x)
        sum += colourAt(bitmap, x, y).redF();
    return sum / bitmap.width();
}

TEST(BurnNoiseTest, LatticeValuesHashTheIntegerPointInThirtyTwoBits) {
    struct Case {
        int ix, iy, octave, period;
        double value;
    };
    // Worked out separately from the hash's definition.
    const Case cases[] = {
        {0, 0, 0, BurnNoise::noWrap, 0.0},
        {1, 0, 0, BurnNoise::noWrap, 0.4446784161135271},
        {0, 1, 0, BurnNoise::noWrap, 0.6411993591210804},
        {3, 7, 2, 24, 0.3386892500190738},
        {3, 31, 2, 24, 0.3386892500190738},  // one period further down
        {5, 2, 4, 96, 0.22262912947280078},
    };
    for (const Case& c : cases) {
        // EXPECT_DOUBLE_EQ allows only a few units in the last place, so any change to the hash or
        // its scaling shows up here.
        EXPECT_DOUBLE_EQ(BurnNoise::lattice(c.ix, c.iy, c.octave, c.period), c.value)
            << c.ix << "," << c.iy << " octave " << c.octave;
    }
}

TEST(BurnNoiseTest, PictureBytesFollowTheOctaveSum) {
    struct Case {
        int k, i;
        bool flames;
        int value;
    };
    // Worked out separately; the order has rise 0.62, the turbulence none.
    const Case cases[] = {
        {0, 0, false, 173}, {100, 135, false, 119}, {479, 269, false, 26}, {250, 60, false, 170},
        {7, 3, true, 139},  {200, 100, true, 78},   {479, 269, true, 138},
    };
    for (const Case& c : cases) {
        const double rise = c.flames ? 0 : 0.62;
        // One level of slack allows for a different rounding of the octave sum.
        EXPECT_NEAR(BurnNoise::value(c.k, c.i, rise, c.flames), c.value, 1)
            << c.k << "," << c.i << " flames " << c.flames;
    }
}

TEST(BurnNoiseTest, TheOrderRisesFromTheBottomToTheTop) {
    ASSERT_TRUE(VanishRenderer::field());
    const Image field = *VanishRenderer::field();
    ASSERT_EQ(field.extent(), (Rect{0, 0, 480, 270}));
    const QImage bitmap = RenderContext::renderBitmap(field, field.extent());
    EXPECT_GT(rowMean(bitmap, 269), 0.75);
    EXPECT_LT(rowMean(bitmap, 0), 0.2);
    // Rows 30 apart are compared by their means, since the noise can make single pixels darker
    // further up. The rise must hold over all eight steps from row 0 to row 240.
    for (int y = 30; y < 270; y += 30)
        EXPECT_GT(rowMean(bitmap, y), rowMean(bitmap, y - 30)) << y;
}

TEST(BurnNoiseTest, TheTurbulenceRepeatsEvery270Rows) {
    ASSERT_TRUE(VanishRenderer::turbulence());
    int differing = 0;
    for (int k = 0; k < BurnNoise::width; ++k) {
        // Row 270 lies one row past the picture, so equality with row 0 means that a scroll can
        // wrap round without a seam.
        ASSERT_EQ(BurnNoise::value(k, 270, 0, true), BurnNoise::value(k, 0, 0, true)) << k;
        // Half a period away the values must differ in more than 400 columns, which rules out a
        // constant picture or one that already repeats after 135 rows.
        differing += BurnNoise::value(k, 135, 0, true) != BurnNoise::value(k, 0, 0, true);
    }
    EXPECT_GT(differing, 400);
}

TEST(VanishRendererTest, HalfwayTheWiperStandsUpAndTheLeftHalfShowsTheRoom) {
    ASSERT_TRUE(VanishRenderer::arm());
    const Image wiped = VanishRenderer::wipe(solid(personColour), solid(roomColour), 0.5);
    const QImage out = RenderContext::renderBitmap(wiped, frame);
    const QColor holder(33, 36, 43);
    struct Case {
        int x, y;
        QColor colour;
    };
    // The points lie low, midway and high on each side of the wiper. Those at x 953 hit the holder
    // itself, and (940, 1075) is close to the top edge, where the room shows again beside it.
    const Case cases[] = {
        {300, 500, roomColour},    {900, 100, roomColour},    {100, 1000, roomColour},
        {1600, 500, personColour}, {1040, 100, personColour}, {1800, 1000, personColour},
        {953, 300, holder},        {953, 1000, holder},       {940, 1075, roomColour},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(fakes::near(colourAt(out, c.x, c.y), c.colour, 8)) << c.x << "," << c.y;
}

TEST(VanishRendererTest, EmbersRiseOnlyWhileTheFrontIsInsideThePicture) {
    struct Case {
        double p;
        bool embers;
    };
    // The front is 1.1p − 0.12, and the cases sit close to both ends of 0…1. p 0.109 gives −0.0001
    // and p 0.1095 gives 0.00045; p 1.0 gives 0.98 and p 1.02 gives 1.002.
    const Case cases[] = {{0.05, false}, {0.109, false}, {0.1095, true},
                          {0.5, true},   {1.0, true},    {1.02, false}};
    const PixelBuffer mask = standingPerson();
    for (const Case& c : cases) {
        EXPECT_EQ(VanishRenderer::embers(1.1 * c.p - 0.12, mask, 2.5).has_value(), c.embers) << c.p;
    }
    // The rectangle has no area, so the mask holds nobody. The front of 0.5 is well inside the
    // picture, which leaves the mask as the only reason for no embers.
    const PixelBuffer nobody = fakes::rectangleMask(192, 108, 0, 0, 0, 0);
    EXPECT_FALSE(VanishRenderer::embers(0.5, nobody, 2.5));
}

TEST(VanishRendererTest, EmbersGlowOverThePersonsWidthAboveTheFront) {
    const double front = 0.4;
    const auto embers = VanishRenderer::embers(front, standingPerson(), 7.25);
    ASSERT_TRUE(embers);
    ASSERT_EQ(embers->extent(), (Rect{0, 0, 480, 270}));
    const QImage bitmap = RenderContext::renderBitmap(*embers, embers->extent());
    // The person spans x 120…350 at this size; embers sway 5 pixels and are at most 2.6 wide.
    int lit = 0;
    for (int y = 0; y < 270; ++y) {
        for (int x = 0; x < 480; ++x) {
            const QColor c = colourAt(bitmap, x, y);
            // Nearly black pixels count as background, so the faint rim of an ember does not have
            // to meet the bounds below.
            if (c.red() < 8)
                continue;
            ++lit;
            EXPECT_TRUE(x >= 114 && x < 359) << x << "," << y;
            // With the front at 0.4 this allows rows 85 to 238, from just below the front to the
            // height embers reach above it.
            EXPECT_TRUE(y >= 243 * (front - 0.05) - 1 && y < 243 * (front + 0.07) + 124)
                << x << "," << y;
            // Red is never below green, nor green below blue, which keeps every lit pixel between
            // white, yellow, red and black.
            EXPECT_GE(c.red(), c.green()) << x << "," << y;
            EXPECT_GE(c.green(), c.blue()) << x << "," << y;
        }
    }
    // Without this an empty picture would pass, since the checks in the loop run only for lit
    // pixels.
    EXPECT_GT(lit, 20);
}

TEST(VanishRendererTest, BurningEatsThePersonFromTheBottomUp) {
    // The mask covers the whole frame, so every column sampled below has something to burn.
    const PixelBuffer everywhere = fakes::rectangleMask(192, 108, 0, 0, 192, 108);
    const Image r = solid(personColour);
    const Image q = solid(roomColour);
    struct Case {
        double p;
        int y;
        QColor colour;
    };
    // Early on the top is untouched; later the bottom has burnt away to the room.
    const Case cases[] = {{0.3, 1060, personColour}, {0.6, 20, roomColour}};
    for (const Case& c : cases) {
        const QImage out =
            RenderContext::renderBitmap(VanishRenderer::burn(r, q, everywhere, c.p, 3), frame);
        // Samples 39 columns across the frame, because the noise makes the front uneven and one
        // column would say little about the row.
        for (int x = 10; x < 1920; x += 50)
            EXPECT_TRUE(fakes::near(colourAt(out, x, c.y), c.colour, 8)) << c.p << " " << x;
    }
    // Between them, the fire: yellow bands and flames.
    const QImage out =
        RenderContext::renderBitmap(VanishRenderer::burn(r, q, everywhere, 0.45, 3), frame);
    int fiery = 0, samples = 0;
    for (int y = 20; y < 1060; y += 8) {
        for (int x = 4; x < 1920; x += 8, ++samples) {
            const QColor c = colourAt(out, x, y);
            // Neither plain colour can pass: the person's red is 200 and the room's is 30. What is
            // counted must come from the fire.
            fiery += c.red() > 230 && c.green() > 150;
        }
    }
    // The grid has 130 rows of 240 samples, 31200 in all, so more than 624 must be fiery.
    EXPECT_GT(fiery, samples / 50);
}

// A person frame, its room and its mask, as the burn is given them.
struct BurnScene {
    std::string name;
    PixelBuffer person, room, mask;
};

// The astronaut filling a 1080p frame with the segmenter's mask, in front of the photograph
// mirrored; and the kernels' textured frame with its full-size mask and smooth room.
std::vector<BurnScene> burnScenes() {
    std::vector<BurnScene> scenes;
    const auto photo =
        Image::fromFile(QString::fromStdString(testing::testDataPath("astronaut.png").string()));
    auto segmenter = PersonSegmenter::create(testing::modelPath(ModelLocator::segmentationModel));
    // When the photograph or the model is missing, this scene is left out without an error.
    // Callers therefore assert that there are two scenes before they compare anything.
    if (photo && segmenter) {
        const Image filled = photo->aspectFill({1920, 1080});
        const PixelBuffer person =
            testing::KernelFixtures::rendered(filled, PixelBuffer::Format::BGRA8);
        // Scaling by −1 moves the picture to x −1920…0 and the translation brings it back, so x
        // becomes 1920 − x and the extent still fills the frame.
        const Image mirrored = filled.transformed(
            AffineTransform::scale(-1, 1).then(AffineTransform::translation(1920, 0)));
        const auto mask = (*segmenter)->personMask(person);
        if (mask) {
            scenes.push_back(
                {"astronaut", person,
                 testing::KernelFixtures::rendered(mirrored, PixelBuffer::Format::BGRA8), *mask});
        }
    }
    const auto& fixtures = testing::KernelFixtures::shared();
    scenes.push_back({"textured", fixtures.frame, fixtures.room, fixtures.mask});
    return scenes;
}

struct Difference {
    double mean = 0;  // levels, over every colour channel
    int largest = 0;  // levels
};

// Both pictures must have the same size and four bytes per pixel, since b is read with a's
// dimensions. The fourth byte of each pixel is left out.
Difference difference(const QImage& a, const QImage& b) {
    Difference d;
    std::int64_t sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        const std::uint8_t* p = a.constScanLine(y);
        const std::uint8_t* q = b.constScanLine(y);
        for (int x = 0; x < a.width(); ++x, p += 4, q += 4) {
            for (int c = 0; c < 3; ++c) {
                const int e = std::abs(int(p[c]) - int(q[c]));
                sum += e;
                d.largest = std::max(d.largest, e);
            }
        }
    }
    // A 1920 × 1080 frame has 6220800 colour values, so a mean of 0.05 stands for a summed
    // difference of 311040 levels.
    d.mean = double(sum) / (double(a.width()) * a.height() * 3);
    return d;
}

TEST(VanishRendererTest, TheBurnDrawsWhatItsRecipeDraws) {
    const auto scenes = burnScenes();
    ASSERT_EQ(scenes.size(), 2u) << "missing test photograph or model; run scripts/setup";
    struct Case {
        double p, time;
    };
    // From before the front enters the picture to after it has left, the flames at several
    // heights of their scroll.
    const Case cases[] = {{0.05, 0.4}, {0.2, 1.7}, {0.45, 3.1}, {0.7, 2.2}, {0.95, 5.9}};
    for (const BurnScene& scene : scenes) {
        const Image r = Image::fromPixelBuffer(scene.person);
        const Image q = Image::fromPixelBuffer(scene.room);
        for (const Case& c : cases) {
            // Both routes get the same inputs, progress and time, so the noise, flames and embers
            // should fall on the same pixels.
            const QImage fused = RenderContext::renderBitmap(
                VanishRenderer::burn(r, q, scene.mask, c.p, c.time), frame);
            const QImage recipe = RenderContext::renderBitmap(
                BurnRecipe::image(r, q, scene.mask, c.p, c.time), frame);
            const Difference d = difference(fused, recipe);
            const std::string what = scene.name + " p " + std::to_string(c.p);
            // The mean catches a slight shift over the whole frame, and the largest difference
            // catches a few wrong pixels that the mean would hide.
            EXPECT_LT(d.mean, 0.05) << what;
            EXPECT_LE(d.largest, 3) << what;
        }
    }
}

TEST(VanishRendererTest, TheBurnRuleDrawsWhatTheBurnsReferenceEvaluationDraws) {
    const auto scenes = burnScenes();
    ASSERT_EQ(scenes.size(), 2u) << "missing test photograph or model; run scripts/setup";
    for (const BurnScene& scene : scenes) {
        const Image r = Image::fromPixelBuffer(scene.person);
        const Image q = Image::fromPixelBuffer(scene.room);
        // Mid-burn, with embers.
        const Image burn = VanishRenderer::burn(r, q, scene.mask, 0.45, 3.1);
        // Compares the address of the rule found, which proves that burnRule applies to this node.
        // If it did not, the two renderings below could take the same route and agree without
        // testing the rule.
        ASSERT_EQ(builtInRules().find(*burn.node(), &RewriteRule::replace), &burnRule);
        const Difference d =
            difference(RenderContext::renderBitmap(burn, frame),
                       RenderContext::renderBitmap(burn, frame, RuleTable::none()));
        EXPECT_LT(d.mean, 0.05) << scene.name;
        EXPECT_LE(d.largest, 3) << scene.name;
    }
}

TEST(VanishRendererTest, TheBurnsColourIsTheSameInEveryInstructionSet) {
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "no AVX2 here";
    // A row that is not a whole number of vectors, crossing every case: burnt, banded, cut,
    // unlit, lit; with embers and without.
    constexpr int width = 203;
    // A fixed seed gives the same row on every run, so a failure can be repeated.
    std::mt19937 random(7);
    const auto uniform = [&](float lo, float hi) {
        return std::uniform_real_distribution<float>(lo, hi)(random);
    };
    std::vector<float> f(width), m(width), flames(width), glow(width);
    std::vector<float> r(width * 4), q(width * 4), embers(width * 4);
    for (int x = 0; x < width; ++x) {
        // The values lie on both sides of the front at 0.4, so the row has pixels it has passed
        // and pixels it has not.
        f[x] = uniform(0.3f, 0.6f);
        // The strides 5, 7, 11 and 3 used in this loop share no factor, so zero and non-zero mask,
        // flames, glow and embers meet in changing combinations along the row.
        m[x] = x % 5 == 0 ? 0 : x % 5 == 1 ? 1 : uniform(0, 1);
        flames[x] = x % 7 < 3 ? 0 : uniform(0, 1.2f);
        glow[x] = x % 11 < 4 ? 0 : uniform(0, 0.6f);
        for (int c = 0; c < 4; ++c) {
            r[x * 4 + c] = c == 3 ? 1 : uniform(0, 1);
            q[x * 4 + c] = c == 3 ? 1 : uniform(0, 1);
            // Pixels without an ember are opaque black rather than transparent, so alpha is 1
            // throughout.
            embers[x * 4 + c] = c == 3 ? 1 : x % 3 == 0 ? uniform(0, 1) : 0;
        }
    }
    const double front = 0.4;
    const float* const none = nullptr;
    const float* const lit = embers.data();
    // A null pointer stands for a burn without embers, so both paths through the row are compared.
    for (const float* sparks : {none, lit}) {
        std::vector<float> plain(width * 4), wide(width * 4);
        // The four constants depend only on the front and are the same for every pixel. With the
        // front at 0.4 they are −18, −6.23, −25.8 and −37.26.
        BurnColour::Row row{f.data(),
                            m.data(),
                            flames.data(),
                            glow.data(),
                            r.data(),
                            q.data(),
                            sparks,
                            float(-front * 45),
                            float(-(front + 0.045) * 14),
                            float(-(front + 0.03) * 60),
                            float(-(front + 0.014) * 90),
                            width,
                            plain.data()};
        baselineBurnColour().row(row);
        // Only the output changes between the two calls, so both builds read exactly the same
        // inputs.
        row.out = wide.data();
        avx2BurnColour().row(row);
        // The tolerance is far below one level of an 8-bit channel, about 0.0039. The row is 25
        // groups of eight pixels and three more, so checking up to the last one covers the
        // remainder too.
        for (int i = 0; i < width * 4; ++i)
            ASSERT_NEAR(wide[i], plain[i], 1e-4) << "pixel " << i / 4 << " channel " << i % 4;
    }
}

}  // namespace
}  // namespace tavorix
