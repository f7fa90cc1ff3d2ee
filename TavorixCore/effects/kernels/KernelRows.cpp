#include "effects/kernels/KernelRows.h"

namespace tavorix {

namespace {

KernelRows choose() {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
        return avx2KernelRows();
    return baselineKernelRows();
}

}  // namespace

const KernelRows& KernelRows::best() {
    static const KernelRows rows = choose();
    return rows;
}

}  // namespace tavorix
