#include "effects/walkers/WalkerDrawing.h"

namespace tavorix {

// The program has no walker drawings yet: the walker moves along its path but is not drawn.
std::optional<QImage> drawWalker(Walker, double, double, bool) {
    return std::nullopt;
}

}  // namespace tavorix
