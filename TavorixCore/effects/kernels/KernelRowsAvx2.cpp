// The effect kernels compiled for AVX2 with FMA, eight lanes a vector. Everything below the
// target pragma must not be reached on a processor without them; it is plain code of internal
// linkage (the .inl files), so nothing of it can stand in for a function of the rest of the
// program.
//
// Flags (TavorixCore/CMakeLists.txt): -ffp-contract=off, so that FMA does not fuse a multiply
// and an add the formulas round apart (the kernels' hash magnifies the last bit); -fno-math-errno
// and -fno-trapping-math, so that the lane loops of sqrt and the vector comparisons compile to
// vector instructions.
#include <immintrin.h>

#include <cstddef>

#include "effects/kernels/KernelRows.h"
#include "imaging/KernelPlanes.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,fma"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,fma")
#endif

namespace tavorix {

#define TAVORIX_KERNEL_LANES 8
#define TAVORIX_KERNEL_GATHER 1
#include "effects/kernels/KernelBodies.inl"
#undef TAVORIX_KERNEL_GATHER
#undef TAVORIX_KERNEL_LANES

KernelRows avx2KernelRows() {
    return rows;
}

}  // namespace tavorix

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
