#pragma once

#include "base/PixelBuffer.h"
#include "imaging/Image.h"

namespace tavorix {

// The burn as its recipe: a chain of the image library's operations, one step after another,
// with the program's noise pictures and embers. It defines what the burn looks like;
// VanishRenderer::burn draws the same in one fused pass (BurnPass), within 3 levels of it at any
// pixel and 0.05 levels on average. Without the noise pictures: r while p < 0.5, q from 0.5 on.
namespace BurnRecipe {

Image image(const Image& r, const Image& q, const PixelBuffer& mask, double p, double time);

}  // namespace BurnRecipe

}  // namespace tavorix
