#include "effects/vanish/VanishRenderer.h"

namespace tavorix {

// The program has neither mix yet: both take the effect renderer's halfway cut.
std::optional<Image> VanishRenderer::wipe(const Image&, const Image&, double) {
    return std::nullopt;
}

std::optional<Image> VanishRenderer::burn(const Image&, const Image&, const PixelBuffer&, double,
                                          double) {
    return std::nullopt;
}

}  // namespace tavorix
