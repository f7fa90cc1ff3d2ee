#include "capture/BackgroundCompositor.h"

#include <algorithm>

namespace tavorix {

BackgroundCompositor::BackgroundCompositor(std::unique_ptr<PersonSegmentation> segmentation,
                                           MediaClock::Source clock)
    : segmentation_(std::move(segmentation)), clock_(std::move(clock)) {}

std::optional<PixelBuffer> BackgroundCompositor::personMask(const PixelBuffer& pixels) {
    if (!segmentation_ || !pixels)
        return std::nullopt;
    return segmentation_->personMask(pixels);
}

double BackgroundCompositor::blurSigma(double strength) {
    return strength <= 0.05 ? 3.0 : std::min(1.0, strength) * 60.0;
}

std::optional<Image> BackgroundCompositor::composite(const PixelBuffer& pixels,
                                                     const Background& background,
                                                     std::optional<PixelBuffer> mask) {
    const Image frame = Image::fromPixelBuffer(pixels);
    if (!mask)
        mask = personMask(pixels);
    if (!mask || mask->width() <= 0 || mask->height() <= 0)
        return std::nullopt;
    const Rect e = frame.extent();
    // Clamped before it is stretched, so that the mask keeps its value up to the frame's edges
    // instead of fading into the transparency outside it.
    const Image m =
        Image::fromPixelBuffer(*mask)
            .clampedToExtent()
            .transformed(AffineTransform::scale(e.width / mask->width(), e.height / mask->height()))
            .cropped(e);

    Image back;
    switch (background.kind) {
        case Background::Kind::none:
            return frame;
        case Background::Kind::blur:
            back = blurred(frame, m, blurSigma(background.strength));
            break;
        case Background::Kind::image:
            back = background.picture;
            break;
        case Background::Kind::video: {
            if (!background.video)
                return std::nullopt;
            auto picture = background.video->image(clock_());
            if (!picture)
                return std::nullopt;
            back = *picture;
            break;
        }
    }
    return frame.blendedWithRedMask(back, m);
}

Image BackgroundCompositor::blurred(const Image& image, const Image& mask, double sigma) {
    const Rect e = image.extent();
    const Image hole = Image::constant(Color::clear()).cropped(e).blendedWithRedMask(image, mask);
    const Image small =
        hole.transformed(AffineTransform::scale(0.25, 0.25), true).clampedToExtent();
    const Image near = small.gaussianBlurred(sigma * 0.25);
    const Image far = small.gaussianBlurred((2 * sigma + 60) * 0.25);
    const Image filled = near.composited(far);
    const Image opaque =
        filled.colorMatrix({1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 0}, {0, 0, 0, 1});
    return opaque.transformed(AffineTransform::scale(4, 4)).cropped(e);
}

}  // namespace tavorix
