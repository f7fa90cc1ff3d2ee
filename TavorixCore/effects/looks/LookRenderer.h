#pragma once

#include <set>

#include "effects/Look.h"
#include "effects/ShaderCall.h"
#include "imaging/recipe/Image.h"

namespace tavorix {

// The lights pass: fire, then lightning, then neon, each of them when chosen.
namespace LookRenderer {

// Quarter resolution of the blurred masks; their sigmas are in quarter-resolution pixels.
inline constexpr double fireSoftSigma = 2;
inline constexpr double fireWideSigma = 10.5;
inline constexpr double lightningWideSigma = 14.5;
inline constexpr double neonLineSigma = 1.5;
inline constexpr double neonWideSigma = 8.5;

// `mask` is the person mask at frame size, `time` the effect time (seconds), `amount` the
// strength 0…1. Without any of the three looks, or with amount ≤ 0, `image` itself comes back;
// a look whose kernel is missing is left out. With the program's kernels the lights are one
// recipe node (LightsFragment) whose rule draws them in one pass.
Image lights(const std::set<Look>& looks, const Image& image, const Image& mask, double time,
             double amount, const ShaderCall& shader = applyShader);

// The lights as `shader`'s kernels one after another, each with its own blurred masks: what
// `lights` draws.
Image recipe(const std::set<Look>& looks, const Image& image, const Image& mask, double time,
             double amount, const ShaderCall& shader);

// The mask scaled to a quarter, blurred with `sigma` there, scaled back and cropped to `extent`.
Image blurredMask(const Image& mask, double sigma, const Rect& extent);

}  // namespace LookRenderer

}  // namespace tavorix
