#pragma once

#include <cstddef>

namespace tavorix {

// The inputs of a plane kernel for one render: each one float a pixel over the kernel's pixels,
// rows going upward, with `margin` pixels of zeros on every side and `slack` more zeros at the
// right end of every row, so that a row may be read in whole vectors past its end and a
// sample a little outside the frame needs no test. A colour input gives three planes (red,
// green, blue), a mask one (its red). Plain data only: row code compiled for another
// instruction set reads it.
struct KernelPlanes {
    static constexpr int margin = 16;
    static constexpr int slack = 16;

    int x = 0, y = 0, width = 0, height = 0;  // the kernel's pixels, working-space coordinates
    std::ptrdiff_t stride = 0;                // floats from one row of a plane to the next
    const float* const* planes = nullptr;     // each plane's value at pixel (x, y)
    int planeCount = 0;
    const float* numbers = nullptr;  // the kernel's numbers, in order
    int numberCount = 0;
};

}  // namespace tavorix
