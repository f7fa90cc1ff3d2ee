#pragma once

#include "imaging/recipe/Image.h"
#include "imaging/values/Rect.h"

namespace tavorix {

// A person mask blurred for the lights' kernels (their line, soft and wide inputs): scaled by
// 0.25, clamped to its extent, Gaussian-blurred with `sigma`, scaled by 4 and cropped to
// `extent`. The blur runs at a quarter of the resolution, so sigma 2 spreads about 8 pixels.
Image blurredMask(const Image& mask, double sigma, const Rect& extent);

}  // namespace tavorix
