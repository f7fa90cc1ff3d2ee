#pragma once

#include <optional>

#include "base/PixelBuffer.h"
#include "imaging/recipe/Image.h"

namespace tavorix {

// The burn as its recipe: a chain of the image library's operations, one step after another,
// with the program's noise pictures and embers. It defines what the burn looks like: it is the
// reference evaluation of VanishRenderer::burn's node, which the burn rule draws in one fused
// pass (VanishRenderer::burnPass), within 3 levels of it at any pixel and 0.05 levels on average.
// Without the noise pictures: r while p < 0.5, q from 0.5 on.
namespace BurnRecipe {

Image image(const Image& r, const Image& q, const PixelBuffer& mask, double p, double time);
// The same over the embers already made (VanishRenderer::embers at the burn's front).
Image image(const Image& r, const Image& q, const PixelBuffer& mask, double p, double time,
            const std::optional<Image>& sparks);

}  // namespace BurnRecipe

}  // namespace tavorix
