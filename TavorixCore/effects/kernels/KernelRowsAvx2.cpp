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

#include "base/InstructionSetTarget.h"
#include "effects/kernels/KernelRows.h"
#include "imaging/recipe/KernelPlanes.h"

TAVORIX_TARGET_BEGIN("avx2,fma")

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

TAVORIX_TARGET_END
