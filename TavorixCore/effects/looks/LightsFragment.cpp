/*
 * A LightsFragment carries the chosen lights both as a chain of separate kernels, built by its
 * constructor, and as the values needed to draw them together. When the rule matches, lightsPass
 * turns those values into a single kernel node with a fixed list of pictures and numbers. Sigmas
 * and blur steps have to stay in line with LookRenderer::recipe, or the two forms would differ.
 */
#include "effects/looks/LightsFragment.h"

#include <memory>
#include <utility>
#include <vector>

#include "effects/kernels/KernelRows.h"
#include "effects/kernels/ShaderTable.h"
#include "effects/looks/LookRenderer.h"
#include "imaging/recipe/PlaneKernelNode.h"

namespace tavorix {

namespace {

// The three kernels one after another, as LookRenderer::lights runs any set of kernels.
Image recipe(const Image& image, const Image& mask, double time, double amount,
             const bool (&on)[3]) {
    std::set<Look> looks;
    const Look lights[3] = {Look::fire, Look::lightning, Look::neon};
    for (int k = 0; k < 3; ++k) {
        if (on[k])
            looks.insert(lights[k]);
    }
    // This calls LookRenderer::recipe and not lights, which would build another LightsFragment and
    // recurse without end.
    return LookRenderer::recipe(looks, image, mask, time, amount, applyShader);
}

bool isLights(const ImageNode& node) {
    return node.operation() == ImageNode::Operation::fragment &&
           dynamic_cast<const LightsFragment*>(&node) != nullptr;
}

ImageNode::Ptr lightsPass(const ImageNode& node) {
    const auto& lights = static_cast<const LightsFragment&>(node);
    const Rect extent = lights.image().extent();
    const Image& mask = lights.mask();
    // The quarter-size mask is made once for all the blurs.
    const Image quarter = mask.transformed(AffineTransform::scale(0.25, 0.25)).clampedToExtent();
    // These are the steps of LookRenderer::blurredMask, except that the quarter-size copy is
    // shared. A light that is off gets the plain mask, which saves the blur but keeps its slot
    // filled.
    const auto blurred = [&](int light, double sigma) {
        if (!lights.on(light))
            return mask;
        return quarter.gaussianBlurred(sigma)
            .transformed(AffineTransform::scale(4, 4))
            .cropped(extent);
    };
    using Input = PlaneKernel::Input;
    // Positions stay the same whichever lights are on. With neon alone, slots 2 to 4 hold the
    // plain mask and only 5 and 6 are blurred.
    std::vector<std::pair<Image, Input>> inputs{
        {lights.image(), Input::colour},
        {mask, Input::mask},
        {blurred(0, LookRenderer::fireSoftSigma), Input::mask},
        {blurred(0, LookRenderer::fireWideSigma), Input::mask},
        {blurred(1, LookRenderer::lightningWideSigma), Input::mask},
        {blurred(2, LookRenderer::neonLineSigma), Input::mask},
        {blurred(2, LookRenderer::neonWideSigma), Input::mask},
    };
    // Time and amount come first, then one switch per light: neon alone gives 0, 0, 1 after them.
    std::vector<float> numbers{float(lights.time()), float(lights.amount())};
    for (int k = 0; k < 3; ++k)
        numbers.push_back(lights.on(k) ? 1.0f : 0.0f);
    return planeKernelImage(KernelRows::best().lights, extent, std::move(inputs),
                            std::move(numbers))
        .node();
}

}  // namespace

LightsFragment::LightsFragment(const Image& image, const Image& mask, double time, double amount,
                               const bool (&on)[3])
    : FragmentNode(recipe(image, mask, time, amount, on).node()),
      image_(image),
      mask_(mask),
      time_(time),
      amount_(amount),
      on_{on[0], on[1], on[2]} {}

const RewriteRule lightsRule{
    .name = "lights pass",
    .matches = isLights,
    .replace = lightsPass,
};

}  // namespace tavorix
