/*
 * Checks how the fire, lightning and neon looks are chained over a picture, first by structure and
 * then by pixels. The structural tests hand LookRenderer fake kernels that record their calls, and
 * compare images by identity with isSameAs() to see which picture went where. The blur test
 * measures the spread of the mask's edge. The last test uses the real shaders and requires the
 * lights fused into one pass to give the same bytes as the kernels run in turn.
 */
#include "effects/looks/LookRenderer.h"

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <string>

#include "KernelFixtures.h"
#include "effects/looks/LightsFragment.h"
#include "fakes/FakeKernels.h"
#include "fakes/TestPictures.h"
#include "imaging/exec/RenderContext.h"
#include "imaging/plan/BuiltInRules.h"
#include "support/PixelDifference.h"

namespace tavorix {
namespace {

// The area the blurred masks and the pixel comparisons are rendered over.
const Rect frame = Rect::ofSize(outputSize);

Image picture(QColor colour) {
    // 64 × 30 = 1920 and 36 × 30 = 1080: a small solid buffer scaled up to the full picture.
    return Image::fromPixelBuffer(fakes::solidBuffer(64, 36, colour))
        .transformed(AffineTransform::scale(30, 30));
}

// Kernels that each return a picture of their own, so that the next one's input shows who ran.
fakes::FakeKernels lightKernels(const std::set<Shader>& present) {
    // A shader not in `present` has no function to run and so plays the missing kernel. Its call
    // is recorded all the same, which the test of the missing kernel relies on.
    fakes::FakeKernels kernels;
    for (Shader shader : present) {
        kernels.add(shader, [](const Rect& extent, const std::vector<ShaderArgument>&) {
            return Image::constant(Color::white()).cropped(extent);
        });
    }
    return kernels;
}

TEST(LookRendererTest, WithoutALightOrWithoutStrengthTheInputItselfComesBack) {
    struct Case {
        const char* name;
        std::set<Look> looks;
        double amount;
    };
    const Case cases[] = {
        {"no looks", {}, 1},
        {"only the other looks", {Look::cartoon, Look::clones, Look::fireworks}, 1},
        {"fire at amount 0", {Look::fire}, 0},
        {"all lights at a negative amount", {Look::fire, Look::lightning, Look::neon}, -0.5},
    };
    const Image input = picture(Qt::red);
    const Image mask = picture(Qt::white);
    for (const Case& c : cases) {
        // New kernels for each case, so that the list of calls starts out empty.
        auto kernels = lightKernels({Shader::fire, Shader::lightning, Shader::neon});
        const Image out = LookRenderer::lights(c.looks, input, mask, 1, c.amount, kernels.call());
        // Identity, not equal pixels: with nothing to draw, no node at all may be put around the
        // input.
        EXPECT_TRUE(out.isSameAs(input)) << c.name;
        EXPECT_TRUE(kernels.calls().empty()) << c.name;
    }
}

TEST(LookRendererTest, FireThenLightningThenNeonEachOnThePictureBefore) {
    auto kernels = lightKernels({Shader::fire, Shader::lightning, Shader::neon});
    const Image input = picture(Qt::red);
    const Image mask = picture(Qt::white);
    // The looks are passed in the reverse of the expected order; they form a set, so the order in
    // which they are written cannot decide which runs first.
    const Image out = LookRenderer::lights({Look::neon, Look::lightning, Look::fire}, input, mask,
                                           12.5, 0.4, kernels.call());
    const auto& calls = kernels.calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].shader, Shader::fire);
    EXPECT_EQ(calls[1].shader, Shader::lightning);
    EXPECT_EQ(calls[2].shader, Shader::neon);
    EXPECT_TRUE(fakes::FakeKernels::picture(calls[0], 0).isSameAs(input));
    // Each kernel must take the very image the one before it returned, and the last result must be
    // what lights() gives back.
    EXPECT_TRUE(fakes::FakeKernels::picture(calls[1], 0).isSameAs(*calls[0].result));
    EXPECT_TRUE(fakes::FakeKernels::picture(calls[2], 0).isSameAs(*calls[1].result));
    EXPECT_TRUE(out.isSameAs(*calls[2].result));
    // Fire and lightning read the mask itself; every call ends with time and amount.
    EXPECT_TRUE(fakes::FakeKernels::picture(calls[0], 1).isSameAs(mask));
    EXPECT_TRUE(fakes::FakeKernels::picture(calls[1], 1).isSameAs(mask));
    // Fire takes the picture, the mask and two blurred masks, lightning the picture, the mask and
    // one, neon the picture and two blurred masks. Time and amount come on top: 4 + 2, 3 + 2 and 3
    // + 2.
    const std::size_t arity[] = {6, 5, 5};
    for (std::size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(calls[i].arguments.size(), arity[i]);
        EXPECT_EQ(calls[i].extent, input.extent());
        // Exact equality is right here, because time and amount should be handed on as the doubles
        // they came in as.
        EXPECT_EQ(std::get<double>(calls[i].arguments[arity[i] - 2]), 12.5);
        EXPECT_EQ(std::get<double>(calls[i].arguments[arity[i] - 1]), 0.4);
    }
}

TEST(LookRendererTest, AMissingKernelLeavesItsLookOutAndTheNextWorksOnTheSamePicture) {
    auto kernels = lightKernels({Shader::neon});
    const Image input = picture(Qt::red);
    LookRenderer::lights({Look::fire, Look::lightning, Look::neon}, input, picture(Qt::white), 1, 1,
                         kernels.call());
    // Fire and lightning are asked for and yield nothing, so neon's is the third call and still
    // receives the untouched input.
    ASSERT_EQ(kernels.calls().size(), 3u);
    EXPECT_TRUE(fakes::FakeKernels::picture(kernels.calls()[2], 0).isSameAs(input));
}

TEST(LookRendererTest, TheBlurredMaskSpreadsAboutFourOutputPixelsPerQuarterPixelOfSigma) {
    // A mask that is white on the left half: the blurred edge falls over about 4σ output pixels.
    const Image mask = Image::fromPixelBuffer(fakes::halves(1920, 1080, Qt::white, Qt::black));
    // Renders only the blurred mask, so that the levels read below are those of the blur itself.
    auto rendered = [&](double sigma) {
        return fakes::bufferOf(
            RenderContext::renderBitmap(LookRenderer::blurredMask(mask, sigma, frame), frame));
    };
    const PixelBuffer narrow = rendered(2);
    const PixelBuffer wide = rendered(10.5);
    // At the edge both are half; 16 output pixels (2σ of the narrow one) into the dark side the
    // narrow blur is nearly gone while the wide one still carries a good part.
    EXPECT_NEAR(fakes::colourAt(narrow, 960, 540).red(), 128, 20);
    EXPECT_NEAR(fakes::colourAt(wide, 960, 540).red(), 128, 20);
    // The narrow blur has a sigma of about 8 output pixels and the wide one about 42. With a
    // Gaussian falloff, 16 px is 2σ for the first, leaving about 2 % or level 6, but only 0.4σ for
    // the second, leaving about 35 % or level 90. The limits 20 and 70 leave room around both.
    EXPECT_LT(fakes::colourAt(narrow, 976, 540).red(), 20);
    EXPECT_GT(fakes::colourAt(wide, 976, 540).red(), 70);
    // A blur spreads beyond its source, so the result has to be cut back to the extent asked for.
    EXPECT_EQ(LookRenderer::blurredMask(mask, 2, frame).extent(), frame);
}

TEST(LookRendererTest, TheLightsInOnePassDrawWhatTheirKernelsDrawOneAfterAnother) {
    // The textured frame and soft-edged mask matter here: on solid colours, a shifted sample or a
    // wrong blur could go unnoticed.
    const auto& f = testing::KernelFixtures::shared();
    const Image input = Image::fromPixelBuffer(f.frame);
    const Image mask = Image::fromPixelBuffer(f.mask);
    struct Case {
        std::set<Look> looks;
        double time, amount;
    };
    // Every light alone, pairs with one left out, and all three; bolts of several beats.
    const Case cases[] = {
        {{Look::fire}, 3.2, 1},
        {{Look::lightning}, 0.7, 1},
        {{Look::neon}, 41.9, 0.5},
        {{Look::fire, Look::neon}, 7.05, 1},
        {{Look::lightning, Look::neon}, 12.3, 0.8},
        {{Look::fire, Look::lightning}, 2.5, 1},
        {{Look::fire, Look::lightning, Look::neon}, 12.3, 1},
        {{Look::fire, Look::lightning, Look::neon}, 1805.44, 0.35},
    };
    for (const Case& c : cases) {
        const std::string what =
            std::to_string(c.looks.size()) + " lights at " + std::to_string(c.time);
        const Image lit = LookRenderer::lights(c.looks, input, mask, c.time, c.amount);
        // Makes sure that the built-in rules really pick lightsRule for this image. If no rule
        // matched, the fused rendering would fall back to another path and the comparisons below
        // could pass without testing the single pass.
        ASSERT_EQ(builtInRules().find(*lit.node(), &RewriteRule::replace), &lightsRule) << what;
        const QImage fused = RenderContext::renderBitmap(lit, frame);
        // The kernels one after another, each with its own blurred masks, as rendered today;
        // and the fragment's reference evaluation.
        const QImage kernels = RenderContext::renderBitmap(
            LookRenderer::recipe(c.looks, input, mask, c.time, c.amount, applyShader), frame);
        // With an empty rule table nothing replaces the node, so the same image is evaluated
        // without the fused pass.
        const QImage reference = RenderContext::renderBitmap(lit, frame, RuleTable::none());
        // No tolerance: not a single byte may differ, since the single pass is meant to replace
        // the chain of kernels without a visible or measurable change.
        EXPECT_EQ(testing::largestByteDifference(fused, kernels, true), 0) << what;
        EXPECT_EQ(testing::largestByteDifference(fused, reference, true), 0) << what;
    }
}

}  // namespace
}  // namespace tavorix
