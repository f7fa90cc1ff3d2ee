// The burn's colour for any processor of the baseline build, four lanes a vector.
#include <emmintrin.h>

#include "effects/vanish/BurnColour.h"

namespace tavorix {

#define TAVORIX_BURN_LANES 4
#include "effects/vanish/BurnColourBody.inl"
#undef TAVORIX_BURN_LANES

BurnColour baselineBurnColour() {
    return {row};
}

}  // namespace tavorix
