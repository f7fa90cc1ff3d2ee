#pragma once

#include "base/PixelBuffer.h"
#include "imaging/Image.h"

namespace tavorix::testing {

// The burn written plainly as a chain of the image library's operations, one step of its
// recipe after another, with the program's noise pictures and embers: what the fused burn
// must look like. Without the noise pictures: r while p < 0.5, q from 0.5 on.
Image referenceBurn(const Image& r, const Image& q, const PixelBuffer& mask, double p, double time);

}  // namespace tavorix::testing
