#pragma once

#include <cstdint>

#include "base/PixelBuffer.h"

namespace tavorix {

// BGRA → planar 4:2:0 YUV with the BT.709 matrix in video range (Y 16…235, chroma 16…240), each
// chroma sample from the mean of its 2 × 2 pixels; alpha is ignored. The source's width and
// height must be even; the planes must hold width × height and (width / 2) × (height / 2).
// About four times faster than libswscale for this one conversion, which the recorder does
// for every frame.
void convertBgraToYuv420(const PixelBuffer& source, uint8_t* const planes[3], const int strides[3]);

}  // namespace tavorix
