#include "effects/looks/LookRenderer.h"

namespace tavorix {

Image LookRenderer::blurredMask(const Image& mask, double sigma, const Rect& extent) {
    return mask.transformed(AffineTransform::scale(0.25, 0.25))
        .clampedToExtent()
        .gaussianBlurred(sigma)
        .transformed(AffineTransform::scale(4, 4))
        .cropped(extent);
}

Image LookRenderer::lights(const std::set<Look>& looks, const Image& image, const Image& mask,
                           double time, double amount, const ShaderCall& shader) {
    const bool fire = looks.contains(Look::fire);
    const bool lightning = looks.contains(Look::lightning);
    const bool neon = looks.contains(Look::neon);
    if (!(amount > 0) || !(fire || lightning || neon))
        return image;
    const Rect extent = image.extent();
    Image current = image;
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
        run(Shader::neon, {current, blurredMask(mask, neonLineSigma, extent),
                           blurredMask(mask, neonWideSigma, extent), time, amount});
    }
    return current;
}

}  // namespace tavorix
