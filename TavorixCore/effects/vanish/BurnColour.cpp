#include "effects/vanish/BurnColour.h"

namespace tavorix {

namespace {

BurnColour choose() {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2"))
        return avx2BurnColour();
    return baselineBurnColour();
}

}  // namespace

const BurnColour& BurnColour::best() {
    static const BurnColour colour = choose();
    return colour;
}

}  // namespace tavorix
