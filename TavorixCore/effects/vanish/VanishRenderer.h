#pragma once

#include <QImage>
#include <optional>

#include "base/PixelBuffer.h"
#include "imaging/recipe/Image.h"

namespace tavorix {

// The vanish mixes drawn without kernels. Each takes the person frame r, the room Q and the
// progress p (0 < p < 1). The pictures they draw with are made once per process, the first time
// they are asked for, by whichever thread asks first; one that cannot be made stays absent.
namespace VanishRenderer {

// A windscreen-wiper arm sweeps the person away, clockwise over the top; without the arm's
// picture the room still comes in behind where it would be.
Image wipe(const Image& r, const Image& q, double p);
// The person burns away from the bottom up; `mask` is the person mask buffer, `time` the
// effect time in seconds. The burn's recipe node (BurnFragment): BurnRecipe::image, which the
// burn rule replaces with burnPass. Without the noise pictures: r while p < 0.5, Q from 0.5 on.
Image burn(const Image& r, const Image& q, const PixelBuffer& mask, double p, double time);
// The same fused into one pass (BurnPass), within that recipe's stated tolerance, over the
// embers `sparks` (emberBitmap); needs the noise pictures.
Image burnPass(const Image& r, const Image& q, const PixelBuffer& mask, double p, double time,
               const std::optional<QImage>& sparks);
// Where the burn front stands at progress p, in the order's units.
double front(double p);

// Sparks rising from the burn front `front` (in the order's units) over the person's width: a
// 480 × 270 picture of glowing dots on black, or nothing when the front is outside (0, 1) or
// the mask shows no outline.
std::optional<Image> embers(double front, const PixelBuffer& mask, double time);
// The same as a bitmap (rows from the top).
std::optional<QImage> emberBitmap(double front, const PixelBuffer& mask, double time);

// The wiper arm, pivot at (80, 20), pointing up.
const std::optional<Image>& arm();
// The burn order: 480 × 270 grey, from about 0 at the bottom to about 1 at the top, ragged.
const std::optional<Image>& field();
// The flames' turbulence: 480 × 270 grey noise, stretched upward, seamless from top to bottom.
const std::optional<Image>& turbulence();

}  // namespace VanishRenderer

}  // namespace tavorix
