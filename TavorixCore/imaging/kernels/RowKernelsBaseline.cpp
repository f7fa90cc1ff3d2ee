// The row kernels for any processor of the baseline set (x86-64-v2: up to SSE4.2), four lanes a
// vector. The target pragma names that set for the builds whose own target is lower (the
// sanitizer builds); it changes nothing in the others.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "base/InstructionSetTarget.h"
#include "imaging/kernels/RowKernels.h"

TAVORIX_TARGET_BEGIN("sse4.2")

namespace tavorix {

#define TAVORIX_ROW_LANES 4
#include "imaging/kernels/RowKernelsBody.inl"
#undef TAVORIX_ROW_LANES

RowKernels sse2RowKernels() {
    return rowKernels();
}

}  // namespace tavorix

TAVORIX_TARGET_END
