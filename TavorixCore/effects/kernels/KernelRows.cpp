/*
 * Picks the kernel row code by processor on the first call of best(); later calls return the same
 * object.
 */
#include "effects/kernels/KernelRows.h"

#include "base/InstructionSet.h"

namespace tavorix {

namespace {

KernelRows choose() {
    if (processorInstructionSet() == InstructionSet::avx2)
        return avx2KernelRows();
    return baselineKernelRows();
}

}  // namespace

const KernelRows& KernelRows::best() {
    static const KernelRows rows = choose();
    return rows;
}

}  // namespace tavorix
