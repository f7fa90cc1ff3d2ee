// The effect kernels for any processor of the baseline build, four lanes a vector.
//
// Flags (TavorixCore/CMakeLists.txt): -ffp-contract=off, so that no multiply and add are fused
// where the formulas round them apart (the kernels' hash magnifies the last bit);
// -fno-math-errno and -fno-trapping-math, so that the lane loops of sqrt and the vector
// comparisons compile to vector instructions.
#include <cstddef>

#include "effects/kernels/KernelRows.h"
#include "imaging/recipe/KernelPlanes.h"

namespace tavorix {

#define TAVORIX_KERNEL_LANES 4
#include "effects/kernels/KernelBodies.inl"
#undef TAVORIX_KERNEL_LANES

KernelRows baselineKernelRows() {
    return rows;
}

}  // namespace tavorix
