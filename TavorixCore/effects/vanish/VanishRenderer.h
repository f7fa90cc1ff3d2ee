#pragma once

#include <optional>

#include "base/PixelBuffer.h"
#include "imaging/Image.h"

namespace tavorix {

// The vanish mixes drawn without kernels. Each takes the person frame r, the room Q and the
// progress p (0 < p < 1); nothing means the mix is not available and the effect renderer shows
// r while p < 0.5 and Q from 0.5 on.
namespace VanishRenderer {

// A windscreen-wiper arm sweeps the person away, clockwise over the top.
std::optional<Image> wipe(const Image& r, const Image& q, double p);
// The person burns away from the bottom up; `mask` is the person mask buffer, `time` the
// effect time in seconds.
std::optional<Image> burn(const Image& r, const Image& q, const PixelBuffer& mask, double p,
                          double time);

}  // namespace VanishRenderer

}  // namespace tavorix
