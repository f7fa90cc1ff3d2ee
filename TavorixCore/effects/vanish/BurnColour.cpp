/*
 * Chooses between the AVX2 and baseline row functions on the first call to best, then returns that
 * choice ever after.
 */
#include "effects/vanish/BurnColour.h"

#include "base/InstructionSet.h"

namespace tavorix {

namespace {

BurnColour choose() {
    if (processorInstructionSet() == InstructionSet::avx2)
        return avx2BurnColour();
    return baselineBurnColour();
}

}  // namespace

const BurnColour& BurnColour::best() {
    static const BurnColour colour = choose();
    return colour;
}

}  // namespace tavorix
