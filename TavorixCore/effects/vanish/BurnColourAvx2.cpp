// The burn's colour for processors with AVX2, eight lanes a vector. Everything below the target
// pragma must not be reached on a processor without AVX2; it is plain code of internal linkage
// (the .inl file), so nothing of it can stand in for a function of the rest of the program.
#include <immintrin.h>

#include "base/InstructionSetTarget.h"
#include "effects/vanish/BurnColour.h"

TAVORIX_TARGET_BEGIN("avx2")

namespace tavorix {

#define TAVORIX_BURN_LANES 8
#include "effects/vanish/BurnColourBody.inl"
#undef TAVORIX_BURN_LANES

BurnColour avx2BurnColour() {
    return {row};
}

}  // namespace tavorix

TAVORIX_TARGET_END
