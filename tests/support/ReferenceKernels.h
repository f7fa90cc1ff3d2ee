#pragma once

#include <array>
#include <vector>

#include "base/PixelBuffer.h"
#include "effects/kernels/Shader.h"

namespace tavorix::testing {

// A kernel input as the kernels read it: red, green and blue floats (1 = 255), rows going
// upward, over (0, 0, width, height).
struct ReferencePicture {
    int width = 0, height = 0;
    std::vector<float> r, g, b;

    // A BGRA buffer's stored values, or a one-channel buffer's value in all three.
    static ReferencePicture of(const PixelBuffer& buffer);
};

using ReferenceRgb = std::array<float, 3>;

// The kernel of `shader` at the centre of pixel (x, y), written plainly from its formulas, one
// pixel at a time in scalar float32 with the standard library's functions. Its file is built
// with -ffp-contract=off, as the kernels are, so both round every product and sum alike.
ReferenceRgb referenceKernel(Shader shader, const std::vector<const ReferencePicture*>& pictures,
                             const std::vector<float>& numbers, int x, int y);

}  // namespace tavorix::testing
