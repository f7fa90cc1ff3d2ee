#pragma once

#include "imaging/recipe/PlaneKernel.h"

namespace tavorix {

// The row code of the eight effect kernels for one instruction set, named as the kernels are,
// in source order (dust, pixels, melt, cartoon, neon, fire, lightning, fireworks), and the
// lights pass.
struct KernelRows {
    struct Entry {
        const char* name;
        PlaneKernel kernel;
    };
    static constexpr int count = 8;
    Entry entries[count];
    // Fire, lightning and neon in one pass (img, mask, fire's soft and wide, lightning's wide,
    // neon's line and wide; time, amount, and 1 or 0 for each light): what the three kernels
    // make one after another.
    PlaneKernel lights;

    // AVX2 with FMA where the processor has them, else the baseline build; chosen once.
    static const KernelRows& best();
};

KernelRows baselineKernelRows();
// Only to be called when the processor has AVX2 and FMA.
KernelRows avx2KernelRows();

}  // namespace tavorix
