#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "KernelFixtures.h"

namespace tavorix::testing {

namespace {

// Each kernel against its formulas written plainly in scalar float32 (ReferenceKernels), on a
// whole 1920 × 1080 frame: every seventh row, whole rows, so that the pixels on both sides of
// every span the kernels skip are compared too. The two are built with the same rounding
// (-ffp-contract=off), but exp, sin, cos and atan2 are the kernels' own approximations and the
// hash turns their last-bit differences into other values now and then: hence a tolerance.
struct FormulaCase {
    std::string name;
    Shader shader;
    std::vector<float> numbers;
};

void PrintTo(const FormulaCase& c, std::ostream* os) {
    *os << c.name;
}

class KernelFormulaTest : public ::testing::TestWithParam<FormulaCase> {};

TEST_P(KernelFormulaTest, MatchesItsScalarFormula) {
    const FormulaCase& c = GetParam();
    const KernelFixtures& fixtures = KernelFixtures::shared();
    const auto inputs = fixtures.inputs(c.shader);
    const auto image = applyShader(c.shader, KernelFixtures::extent(),
                                   KernelFixtures::arguments(inputs, c.numbers));
    ASSERT_TRUE(image.has_value());
    const RenderedRgb rendered = renderedRgb(*image);

    std::vector<ReferencePicture> pictures;
    for (const PixelBuffer* input : inputs)
        pictures.push_back(ReferencePicture::of(*input));
    std::vector<const ReferencePicture*> pointers;
    for (const ReferencePicture& p : pictures)
        pointers.push_back(&p);

    double total = 0;
    long compared = 0, far = 0;
    int worst = 0;
    for (int y = 3; y < KernelFixtures::height; y += 7) {
        for (int x = 0; x < KernelFixtures::width; ++x) {
            const ReferenceRgb want = referenceKernel(c.shader, pointers, c.numbers, x, y);
            const auto got = rendered.at(x, y);
            int pixelWorst = 0;
            for (int k = 0; k < 3; ++k) {
                const int level = int(std::clamp(want[std::size_t(k)], 0.0f, 1.0f) * 255 + 0.5f);
                const int d = std::abs(level - got[std::size_t(k)]);
                total += d;
                pixelWorst = std::max(pixelWorst, d);
            }
            worst = std::max(worst, pixelWorst);
            far += pixelWorst > 2;
            ++compared;
        }
    }
    const double mean = total / double(compared * 3);
    const double farShare = double(far) / double(compared);
    EXPECT_LT(mean, 0.1) << "worst " << worst;
    EXPECT_LT(farShare, 0.01) << "worst " << worst;
}

INSTANTIATE_TEST_SUITE_P(
    Kernels, KernelFormulaTest,
    ::testing::Values(FormulaCase{"dustEarly", Shader::dust, {0.3f}},
                      FormulaCase{"dustLate", Shader::dust, {0.7f}},
                      FormulaCase{"pixelsStart", Shader::pixels, {0.07f}},
                      FormulaCase{"pixelsFalling", Shader::pixels, {0.55f}},
                      FormulaCase{"meltStart", Shader::melt, {0.0f, 2.0f}},
                      FormulaCase{"meltSagging", Shader::melt, {0.45f, 1234.5f}},
                      FormulaCase{"cartoon", Shader::cartoon, {}},
                      FormulaCase{"neon", Shader::neon, {1.3f, 1.0f}},
                      FormulaCase{"neonLateHalf", Shader::neon, {3599.25f, 0.5f}},
                      FormulaCase{"fire", Shader::fire, {1.3f, 1.0f}},
                      FormulaCase{"fireLateHalf", Shader::fire, {2987.6f, 0.6f}},
                      FormulaCase{"lightning", Shader::lightning, {0.4f, 1.0f}},
                      FormulaCase{"lightningLate", Shader::lightning, {1234.56f, 0.8f}},
                      FormulaCase{"fireworksClimb", Shader::fireworks, {0.3f}},
                      FormulaCase{"fireworksBurst", Shader::fireworks, {1.9f}},
                      FormulaCase{"fireworksLate", Shader::fireworks, {3333.3f}}),
    [](const ::testing::TestParamInfo<FormulaCase>& info) { return info.param.name; });

}  // namespace

}  // namespace tavorix::testing
