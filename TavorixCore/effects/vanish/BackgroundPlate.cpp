#include "effects/vanish/BackgroundPlate.h"

namespace tavorix {

// The program does not learn the room yet: without a background picture there is no empty
// room, and the effect renderer shows the frame itself in its place.
std::optional<Image> BackgroundPlate::update(const Image&, const PixelBuffer&) {
    return std::nullopt;
}

void BackgroundPlate::forget() {}

}  // namespace tavorix
