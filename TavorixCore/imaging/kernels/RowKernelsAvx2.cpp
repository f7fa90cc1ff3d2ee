// The row kernels for processors with AVX2 and FMA, eight lanes a vector. Everything below the
// target pragma must not be reached on a processor without them; it is plain code of internal
// linkage (the .inl files), so nothing of it can stand in for a function of the rest of the
// program.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "base/InstructionSetTarget.h"
#include "imaging/kernels/RowKernels.h"

TAVORIX_TARGET_BEGIN("avx2,fma")

namespace tavorix {

#define TAVORIX_ROW_LANES 8
#include "imaging/kernels/RowKernelsBody.inl"
#undef TAVORIX_ROW_LANES

RowKernels avx2RowKernels() {
    return rowKernels();
}

}  // namespace tavorix

TAVORIX_TARGET_END
