// The burn's colour for processors with AVX2, eight lanes a vector. Everything below the target
// pragma must not be reached on a processor without AVX2; it is plain code of internal linkage
// (the .inl file), so nothing of it can stand in for a function of the rest of the program.
#include <immintrin.h>

#include "effects/vanish/BurnColour.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace tavorix {

#define TAVORIX_BURN_LANES 8
#include "effects/vanish/BurnColourBody.inl"
#undef TAVORIX_BURN_LANES

BurnColour avx2BurnColour() {
    return {row};
}

}  // namespace tavorix

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
