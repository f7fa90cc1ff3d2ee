/*
 * Blurs a mask at quarter size; clamping before the blur keeps the mask's edges from fading into
 * emptiness.
 */
#include "effects/kernels/BlurredMask.h"

namespace tavorix {

Image blurredMask(const Image& mask, double sigma, const Rect& extent) {
    return mask.transformed(AffineTransform::scale(0.25, 0.25), true)
        .clampedToExtent()
        .gaussianBlurred(sigma)
        .transformed(AffineTransform::scale(4, 4))
        .cropped(extent);
}

}  // namespace tavorix
