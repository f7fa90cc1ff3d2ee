/*
 * Stretches images over a rectangle and turns red values into clamped grey ramps.
 */
#include "effects/vanish/VanishPictures.h"

namespace tavorix {

Image VanishPictures::stretched(const Image& image, const Rect& extent) {
    const Size size = image.extent().size();
    return image.clampedToExtent()
        .transformed(AffineTransform::scale(extent.width / size.width, extent.height / size.height)
                         .then(AffineTransform::translation(extent.x, extent.y)))
        .cropped(extent);
}

Image VanishPictures::ramp(const Image& image, double from, double gain) {
    const Vec4 row{float(gain), 0, 0, 0};
    // Written as gain · v + bias: with from 0.5 and gain 4 the bias is -2, so red 0.5 gives 0 and
    // 0.75 gives 1.
    const auto bias = float(-from * gain);
    return image.colorMatrix(row, row, row, {0, 0, 0, 1}, {bias, bias, bias, 0}).colorClamped();
}

}  // namespace tavorix
