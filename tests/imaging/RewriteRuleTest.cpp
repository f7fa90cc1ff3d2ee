// Every rewrite rule against the reference evaluation of the fragment it replaces: each recipe
// is rendered with the built-in rules and with none (every node by its own evaluation), into
// BGRA and into an RGBA bitmap, and the two must agree within the rule's stated tolerance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "ImagingTestSupport.h"
#include "imaging/exec/RenderContext.h"
#include "imaging/plan/BuiltInRules.h"
#include "imaging/plan/Planner.h"
#include "imaging/plan/rules/CompositeRules.h"
#include "imaging/plan/rules/GeometryRules.h"
#include "imaging/plan/rules/PlaneKernelRules.h"
#include "imaging/plan/rules/RowPassNode.h"
#include "imaging/plan/rules/SourceRules.h"
#include "imaging/recipe/CompositeNodes.h"
#include "imaging/recipe/FragmentNode.h"
#include "imaging/recipe/GeometryNodes.h"
#include "imaging/recipe/PlaneKernelNode.h"
#include "imaging/recipe/SourceNodes.h"
#include "support/PixelDifference.h"

namespace tavorix {
namespace {

using testing::largestByteDifference;
using testing::makeBuffer;
using testing::makeMask;
using testing::randomFrame;
using testing::randomMask;
using testing::Rgba;

// Sizes that leave partial vector steps at the ends of rows and bands.
constexpr int width = 203;
// 203 is 25 × 8 + 3 and 141 is 17 × 8 + 5; steps of 4 or 16 leave a rest in both as well.
constexpr int height = 141;
const Rect frameRect{0, 0, width, height};

// The inputs the recipes draw from. Each random one has its own seed, so mixing up two of them
// shows in the result, and a fixed seed gives the same pixels on every run. Sizes matter: small
// enlarged by 4 just covers the frame, and mask is smaller than the frame both ways.
struct Fixtures {
    Image frame = Image::fromPixelBuffer(randomFrame(width, height, 1));
    Image other = Image::fromPixelBuffer(randomFrame(width, height, 2));
    Image small = Image::fromPixelBuffer(randomFrame(51, 36, 3));
    Image mask = Image::fromPixelBuffer(randomMask(37, 23, 4));
    // A mask larger than the frame on every side.
    Image largeMask = Image::fromPixelBuffer(randomMask(width + 20, height + 20, 5));
    Image gradient = Image::linearGradient({10, 20}, Color{0.9f, 0.2f, 0.4f, 1}, {180, 130},
                                           Color{0.1f, 0.7f, 0.3f, 0.8f});
};

// Built on the first call, so nothing is made while the program is still starting, and kept to the
// end of the process without a destructor running at exit.
const Fixtures& fixtures() {
    static const Fixtures* const f = new Fixtures;
    return *f;
}

// Shifted so that the caller indexes with the x of the frame: index planes.x is the first float of
// the row. Only plane 0 is needed, as the mask is the kernel's one input.
const float* planeRow(const KernelPlanes& planes, int y) {
    return planes.planes[0] + (y - planes.y) * planes.stride - planes.x;
}

// Grey from the mask input's plane.
void greyRow(const KernelPlanes& planes, const float*, float*, int y, int x0, int x1, float* rgba) {
    const float* m = planeRow(planes, y);
    for (int x = x0; x < x1; ++x, rgba += 4) {
        rgba[0] = rgba[1] = rgba[2] = m[x];
        rgba[3] = 1;
    }
}

// image read as a mask (its red) by a plane kernel over the frame.
Image maskOf(const Image& image) {
    // Only the row function is set: this kernel has no workspace to prepare. Its extent is the
    // whole frame, so an image smaller than that is also read outside its own extent.
    PlaneKernel kernel;
    kernel.row = greyRow;
    return planeKernelImage(kernel, frameRect, {{image, PlaneKernel::Input::mask}}, {});
}

// Red: the picture's red; green: the mask.
class PictureAndMask final : public RowPass {
public:
    // Floats per pixel of each input: four for the picture, one for the mask. row() steps through
    // the inputs by the same numbers, so the two must change together.
    int channels(std::size_t index) const override { return index == 0 ? 4 : 1; }

    // The returned object keeps a reference to inputs, which therefore has to outlive it.
    std::unique_ptr<Rows> rows(const PixelRect& region, Inputs& inputs) const override {
        return std::make_unique<Probe>(region, inputs);
    }

private:
    class Probe final : public Rows {
    public:
        Probe(const PixelRect& region, Inputs& inputs) : region_(region), inputs_(inputs) {}

        void row(int y, float* out) override {
            const float* picture = inputs_.row(0, y);
            const float* mask = inputs_.row(1, y);
            // x counts from the left edge of the region, unlike in greyRow(), where it is a column
            // of the frame.
            for (int x = 0; x < region_.width; ++x, out += 4) {
                out[0] = picture[x * 4];
                out[1] = mask[x];
                out[2] = 0;
                out[3] = 1;
            }
        }

    private:
        const PixelRect region_;
        Inputs& inputs_;
    };
};

// The mask as the compositor stretches it over a frame.
Image stretched(const Image& mask) {
    // Clamping comes before scaling, so that samples near the border blend with repeated edge
    // pixels and not with emptiness. The clamped image has no useful end of its own; the crop
    // gives it back the frame's. For the 37 × 23 mask the factors are about 5.49 and 6.13.
    const Rect e = mask.extent();
    return mask.clampedToExtent()
        .transformed(AffineTransform::scale(width / e.width, height / e.height))
        .cropped(frameRect);
}

// One recipe that must make the planner use rule, and how far its render may be from the
// reference. The recipe is a plain function that gets the fixtures when the test runs, so listing
// the cases builds no images.
struct RuleCase {
    const char* name;
    const RewriteRule* rule;
    Image (*recipe)(const Fixtures& f);
    int tolerance;  // levels of 8 bits
};

// Whether a render of recipe runs the rule in any form.
bool runsRule(const Image& recipe, const RewriteRule& rule) {
    // Makes a plan over the whole frame and looks for the rule in each of its nodes. Four forms
    // are recorded in the node; the stored form is looked up in the table instead. Rules are told
    // apart by address, so rule must be the very object the table holds.
    const RuleTable& rules = builtInRules();
    const Plan plan = Planner::plan(*recipe.node(), PixelRect::covering(frameRect), rules);
    for (const Plan::Node& n : plan.nodes()) {
        if (n.tile == &rule || n.red == &rule || n.rows == &rule || n.bgra == &rule ||
            rules.find(*n.node, &RewriteRule::stored) == &rule) {
            return true;
        }
    }
    return false;
}

PixelBuffer renderBgra(const Image& image, const RuleTable& rules) {
    const PixelBuffer out = *PixelBuffer::create(width, height, PixelBuffer::Format::BGRA8);
    // EXPECT, since the fatal ASSERT can only be used in functions that return void.
    EXPECT_TRUE(RenderContext::render(image, frameRect, out, rules));
    return out;
}

class RewriteRuleTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(RewriteRuleTest, MatchesTheReferenceEvaluation) {
    const RuleCase& c = GetParam();
    const Image recipe = c.recipe(fixtures());
    // Without this check a recipe that no longer triggers its rule would pass below, having
    // compared other code with the reference.
    ASSERT_TRUE(runsRule(recipe, *c.rule));
    EXPECT_LE(largestByteDifference(renderBgra(recipe, builtInRules()),
                                    renderBgra(recipe, RuleTable::none())),
              c.tolerance);
    // The same comparison into a bitmap, because a rule may write straight into BGRA and so take
    // another path for RGBA.
    EXPECT_LE(
        largestByteDifference(RenderContext::renderBitmap(recipe, frameRect, builtInRules()),
                              RenderContext::renderBitmap(recipe, frameRect, RuleTable::none())),
        c.tolerance);
}

// The three channels differ, so swapped ones would show.
const Color grey{0.3f, 0.5f, 0.7f, 1};
// Neither factor is whole, so samples fall between source pixels, and the shift upwards leaves the
// lowest rows of the frame without picture.
const AffineTransform enlarge =
    AffineTransform::scale(1.3, 1.2).then(AffineTransform::translation(-20, 9));

// The tolerance is 0 for cases that must match to the byte and 1 for those that resample or blend
// by a mask. The last argument names each test after its case, so case names must be unique and
// made of letters, digits and underscores only. A rule may have several cases, as the red mask
// blend does.
INSTANTIATE_TEST_SUITE_P(
    Rules, RewriteRuleTest,
    ::testing::Values(
        RuleCase{"StoredSource", &storedSourceRule,
                 [](const Fixtures& f) {
                     // Rows, the red of a buffer smaller than the kernel, and one's bytes.
                     return f.frame.composited(maskOf(f.mask)).dissolve(maskOf(f.largeMask), 0.5);
                 },
                 0},
        RuleCase{"Constant", &constantRule,
                 [](const Fixtures& f) {
                     // The crop ends at x = 155 and y = 107, inside the frame, so rows hold the
                     // constant next to emptiness. The second constant is read as a mask, for its
                     // red alone.
                     return Image::constant(grey)
                         .cropped({5, 7, 150, 100})
                         .composited(maskOf(Image::constant(grey).cropped({0, 0, 120, 90}))
                                         .dissolve(f.frame, 0.25));
                 },
                 0},
        RuleCase{"GradientRed", &gradientRedRule,
                 [](const Fixtures& f) { return maskOf(f.gradient); }, 0},
        RuleCase{"Translate", &translateRule,
                 [](const Fixtures& f) {
                     // One move read in three ways: as the picture's rows, as the red of a
                     // gradient and as a stored mask. Moving right by 5 and down by 3 leaves the
                     // first five columns empty.
                     const AffineTransform move = AffineTransform::translation(5, -3);
                     return f.frame.transformed(move)
                         .composited(maskOf(f.gradient.transformed(move)))
                         .dissolve(maskOf(f.largeMask.transformed(move)), 0.5);
                 },
                 0},
        RuleCase{"Crop", &cropRule,
                 [](const Fixtures& f) {
                     // The first two crops cut inside the frame. The last reaches past the 223 ×
                     // 161 mask on every side and takes nothing away.
                     return f.frame.cropped({10, 5, 150, 120})
                         .composited(maskOf(f.gradient.cropped({30, 20, 100, 100})))
                         .dissolve(maskOf(f.largeMask.cropped({-5, -5, 300, 300})), 0.5);
                 },
                 0},
        RuleCase{"Clamp", &clampRule,
                 [](const Fixtures& f) {
                     // Columns left of 20 repeat column 20, and those from 120 on repeat 119; the
                     // second crop brings the clamped picture back to the frame. The mask repeats
                     // its last column from x = 37 on.
                     return f.frame.cropped({20, 10, 100, 80})
                         .clampedToExtent()
                         .cropped(frameRect)
                         .composited(maskOf(f.mask.clampedToExtent()));
                 },
                 0},
        RuleCase{"StoredResample", &storedResampleRule,
                 [](const Fixtures& f) { return f.frame.zoomed(1.5); }, 1},
        RuleCase{"Resample", &resampleRule,
                 [](const Fixtures& f) {
                     // The dissolve makes the source of the resampling a computed picture, where
                     // the case before reads a stored one. The mask grows to 203.5 × 140.3, wide
                     // enough for the frame but a little short of its top.
                     return f.frame.dissolve(f.other, 0.5)
                         .transformed(enlarge)
                         .cropped(frameRect)
                         .composited(maskOf(f.mask.transformed(AffineTransform::scale(5.5, 6.1))));
                 },
                 1},
        RuleCase{"RedMaskBlendOverAnEnlargedPicture", &redMaskBlendRule,
                 [](const Fixtures& f) {
                     // 51 × 36 times 4 is 204 × 144, just over the frame, so the crop cuts a
                     // narrow strip and no empty edge remains.
                     const Image back =
                         f.small.transformed(AffineTransform::scale(4, 4)).cropped(frameRect);
                     return f.frame.blendedWithRedMask(back, stretched(f.mask));
                 },
                 1},
        RuleCase{"RedMaskBlendOverAStoredPicture", &redMaskBlendRule,
                 [](const Fixtures& f) {
                     // The picture behind is already of the frame's size, so only the mask has to
                     // be stretched.
                     return f.frame.blendedWithRedMask(f.other, stretched(f.mask));
                 },
                 1},
        RuleCase{"RedMaskBlendOfAColourOverAStoredPicture", &redMaskBlendRule,
                 [](const Fixtures& f) {
                     // Also shrunk through area averaging, which sums the fused rows.
                     const Image hole = Image::constant(Color::clear())
                                            .cropped(frameRect)
                                            .blendedWithRedMask(f.frame, stretched(f.mask));
                     // hole is read twice, at its own size and at a quarter of it, 50.75 × 35.25,
                     // so the blended rows serve two different readers.
                     return hole.composited(
                         hole.transformed(AffineTransform::scale(0.25, 0.25), true));
                 },
                 1},
        RuleCase{"Pointwise", &pointwiseRule,
                 [](const Fixtures& f) {
                     // A chain of steps that work on one pixel at a time, with pictures joining at
                     // several points. The matrix has terms off its diagonal, so that channels
                     // feed into each other.
                     return f.frame.multiplyComposited(f.other)
                         .screenBlended(f.frame)
                         .additionComposited(f.other)
                         .colorClamped()
                         .colorMatrix({1, 0, 0, 0}, {0, 0.5f, 0.5f, 0}, {0, 0, 1, 0}, {0, 0, 0, 1},
                                      {0.1f, 0, 0, 0})
                         .dissolve(f.other, 0.3);
                 },
                 0},
        RuleCase{"RowPass", &rowPassRule,
                 [](const Fixtures& f) {
                     // The order of the inputs is the index that channels() and Inputs::row() use:
                     // 0 is the picture, 1 the mask.
                     return rowPassImage(std::make_shared<PictureAndMask>(), frameRect,
                                         {f.frame, stretched(f.mask)});
                 },
                 0},
        RuleCase{"PlaneKernelIntoBgra", &planeKernelBgraRule,
                 [](const Fixtures& f) { return maskOf(f.frame.dissolve(f.other, 0.5)); }, 0}),
    [](const ::testing::TestParamInfo<RuleCase>& info) { return info.param.name; });

// A fragment whose recipe is the frame darkened; its rule plans the frame lightened in its
// place, so that a render shows which of the two ran.
class Darkened final : public FragmentNode {
public:
    // The base class gets the darkened recipe, which is what runs without rules. The frame itself
    // is kept apart, since the replacement has to start from it and not from the darkened result.
    explicit Darkened(const Image& frame)
        : FragmentNode(frame.multiplyComposited(Image::constant(grey)).node()), frame_(frame) {}

    const Image& frame() const { return frame_; }

private:
    const Image frame_;
};

// Goes by the type of the node alone, so any Darkened matches, whatever its frame.
bool isDarkened(const ImageNode& node) {
    return dynamic_cast<const Darkened*>(&node) != nullptr;
}

// The cast isn't checked: it holds only for nodes that isDarkened() has accepted, which is why the
// two stand together in the rule below.
ImageNode::Ptr lightened(const ImageNode& node) {
    return static_cast<const Darkened&>(node).frame().screenBlended(Image::constant(grey)).node();
}

// Only matching and replacing are set; the rule has no way of its own to make pixels and leaves
// that to the nodes it plans.
const RewriteRule lightenedRule{.name = "lightened", .matches = isDarkened, .replace = lightened};

TEST(RewriteRuleTable, AReplacedFragmentRunsItsReplacementAndItsRecipeWithoutRules) {
    const Fixtures& f = fixtures();
    const Image fragment(std::make_shared<const Darkened>(f.frame));
    // The built-in rules follow this one in the table, so the replacement is planned with the same
    // rules as the plain lightened image it is compared with.
    std::vector<const RewriteRule*> rules{&lightenedRule};
    rules.insert(rules.end(), builtInRules().rules().begin(), builtInRules().rules().end());
    const RuleTable table(rules);
    const Image light = f.frame.screenBlended(Image::constant(grey));
    const Image dark = f.frame.multiplyComposited(Image::constant(grey));
    // At the root, and read by two consumers (so kept) that stream it.
    Image (*const shapes[])(const Image&) = {
        [](const Image& i) { return i; },
        [](const Image& i) {
            // Reads the fragment straight and moved by (2, 1), so two different pixels of it meet
            // in each result.
            return i.dissolve(i.transformed(AffineTransform::translation(2, 1)), 0.5);
        }};
    for (const auto shape : shapes) {
        const Image recipe = shape(fragment);
        // Both sides use the same table, so they must agree to the byte: with it the fragment is
        // the lightened frame, and without rules, in the next check, the darkened one.
        EXPECT_EQ(largestByteDifference(renderBgra(recipe, table), renderBgra(shape(light), table)),
                  0);
        EXPECT_EQ(largestByteDifference(renderBgra(recipe, RuleTable::none()),
                                        renderBgra(shape(dark), RuleTable::none())),
                  0);
        // Guards the two checks above: if lightened and darkened looked alike, they would pass
        // whichever of the two had run.
        EXPECT_GT(
            largestByteDifference(renderBgra(recipe, table), renderBgra(recipe, RuleTable::none())),
            10);
    }
}

TEST(RewriteRuleTable, EveryBuiltInRuleHasAnEquivalenceCase) {
    // The cases above name each rule of the table.
    const RewriteRule* tested[] = {&storedSourceRule,   &constantRule, &gradientRedRule,
                                   &translateRule,      &cropRule,     &clampRule,
                                   &storedResampleRule, &resampleRule, &redMaskBlendRule,
                                   &pointwiseRule,      &rowPassRule,  &planeKernelBgraRule};
    // Compares addresses. A rule newly added to the built-in table fails here until it is listed
    // in tested; its RuleCase has to be added along with it, since the list is kept by hand.
    for (const RewriteRule* rule : builtInRules().rules())
        EXPECT_NE(std::find(std::begin(tested), std::end(tested), rule), std::end(tested))
            << rule->name;
}

}  // namespace
}  // namespace tavorix
