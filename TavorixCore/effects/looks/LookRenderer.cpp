/*
 * Two routes lead to the same lights. With the program's own shader function, lights returns one
 * LightsFragment that a registered rule can draw in a single pass; with another callable it falls
 * back to recipe, which chains the kernels. The fragment's constructor itself calls recipe for its
 * reference form, so recipe must never call lights.
 */
#include "effects/looks/LookRenderer.h"

#include <memory>

#include "effects/kernels/ShaderTable.h"
#include "effects/looks/LightsFragment.h"
#include "imaging/plan/BuiltInRules.h"

namespace tavorix {

// Clamping before the blur extends the edge pixels outwards, so the mask does not fade at the
// frame's border. A sigma of 10.5 here acts like 42 pixels at full size.
Image LookRenderer::blurredMask(const Image& mask, double sigma, const Rect& extent) {
    return mask.transformed(AffineTransform::scale(0.25, 0.25))
        .clampedToExtent()
        .gaussianBlurred(sigma)
        .transformed(AffineTransform::scale(4, 4))
        .cropped(extent);
}

namespace {

// target gives null unless the stored callable is exactly this function pointer type, so even a
// lambda that forwards to applyShader takes the recipe route.
bool isProgramShader(const ShaderCall& shader) {
    using Call = std::optional<Image> (*)(Shader, const Rect&, const std::vector<ShaderArgument>&);
    const Call* call = shader.target<Call>();
    return call != nullptr && *call == &applyShader;
}

}  // namespace

Image LookRenderer::lights(const std::set<Look>& looks, const Image& image, const Image& mask,
                           double time, double amount, const ShaderCall& shader) {
    // Written as a negation so that a NaN amount also counts as no light.
    if (!(amount > 0) || !isProgramShader(shader))
        return recipe(looks, image, mask, time, amount, shader);
    // The static's initialiser runs once per process, so the rule is registered a single time,
    // before the first fragment is returned.
    static const bool ruled = (registerRule(lightsRule), true);
    (void)ruled;
    const ShaderTable& table = ShaderTable::shared();
    const bool on[3] = {looks.contains(Look::fire) && table.has(Shader::fire),
                        looks.contains(Look::lightning) && table.has(Shader::lightning),
                        looks.contains(Look::neon) && table.has(Shader::neon)};
    if (!(on[0] || on[1] || on[2]))
        return image;
    return Image(std::make_shared<const LightsFragment>(image, mask, time, amount, on));
}

Image LookRenderer::recipe(const std::set<Look>& looks, const Image& image, const Image& mask,
                           double time, double amount, const ShaderCall& shader) {
    const bool fire = looks.contains(Look::fire);
    const bool lightning = looks.contains(Look::lightning);
    const bool neon = looks.contains(Look::neon);
    if (!(amount > 0) || !(fire || lightning || neon))
        return image;
    const Rect extent = image.extent();
    Image current = image;
    // A kernel that gives nothing leaves the current picture as it was, so the next light still
    // works on the last good result.
    const auto run = [&](Shader kernel, std::vector<ShaderArgument> arguments) {
        if (auto lit = shader(kernel, extent, arguments))
            current = *lit;
    };
    if (fire) {
        run(Shader::fire, {current, mask, blurredMask(mask, fireSoftSigma, extent),
                           blurredMask(mask, fireWideSigma, extent), time, amount});
    }
    if (lightning) {
        run(Shader::lightning,
            {current, mask, blurredMask(mask, lightningWideSigma, extent), time, amount});
    }
    if (neon) {
        // Unlike the other two, neon takes no unblurred mask, only its two blurred ones.
        run(Shader::neon, {current, blurredMask(mask, neonLineSigma, extent),
                           blurredMask(mask, neonWideSigma, extent), time, amount});
    }
    return current;
}

}  // namespace tavorix
