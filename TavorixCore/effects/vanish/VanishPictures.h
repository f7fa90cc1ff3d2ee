#pragma once

#include "imaging/recipe/Image.h"
#include "imaging/values/Rect.h"

namespace tavorix {

// Picture helpers of the vanish mixes.
namespace VanishPictures {

// An image at the origin, edges repeated, stretched over `extent` and cropped to it.
Image stretched(const Image& image, const Rect& extent);
// Red, green and blue clamp(gain · (v − from), 0, 1) of the red value v; alpha kept.
Image ramp(const Image& image, double from, double gain);

}  // namespace VanishPictures

}  // namespace tavorix
