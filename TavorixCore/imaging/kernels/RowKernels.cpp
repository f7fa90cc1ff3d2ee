/*
 * Picks the row kernel table once, on first use, from the processor's instruction set; later calls
 * share that result.
 */
#include "imaging/kernels/RowKernels.h"

#include "base/InstructionSet.h"

namespace tavorix {

namespace {

RowKernels choose() {
    if (processorInstructionSet() == InstructionSet::avx2)
        return avx2RowKernels();
    return sse2RowKernels();
}

}  // namespace

const RowKernels& RowKernels::best() {
    static const RowKernels kernels = choose();
    return kernels;
}

}  // namespace tavorix
