#include "capture/BackgroundCompositor.h"

#include <algorithm>

#include "imaging/kernels/RowKernels.h"

namespace tavorix {

namespace {

// The room blurred as if the person were not there, from the frame and its person mask both at
// a quarter of the frame's size (the blurs run there), enlarged back over `extent`.
Image quarterBlurred(const Image& small, const Image& smallMask, double sigma, const Rect& extent) {
    const Image hole = Image::constant(Color::clear())
                           .cropped(small.extent())
                           .blendedWithRedMask(small, smallMask);
    const Image clamped = hole.clampedToExtent();
    // The small picture is a low-pass filtered frame, about to be enlarged again.
    const Image near = clamped.gaussianBlurredCoarsely(sigma * 0.25);
    const Image far = clamped.gaussianBlurred((2 * sigma + 60) * 0.25);
    const Image filled = near.composited(far);
    const Image opaque =
        filled.colorMatrix({1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 0}, {0, 0, 0, 1});
    return opaque.transformed(AffineTransform::scale(4, 4)).cropped(extent);
}

// Each pixel of out the mean of a 4 × 4 block of frame (out a quarter of frame's size).
void shrinkToQuarter(const PixelBuffer& frame, const PixelBuffer& out) {
    const RowKernels& kernels = RowKernels::best();
    for (int y = 0; y < out.height(); ++y) {
        const std::uint8_t* rows[4] = {frame.row(4 * y), frame.row(4 * y + 1), frame.row(4 * y + 2),
                                       frame.row(4 * y + 3)};
        kernels.quarterBgra(rows, out.width(), out.row(y));
    }
}

}  // namespace

BackgroundCompositor::BackgroundCompositor(std::unique_ptr<PersonSegmentation> segmentation,
                                           MediaClock::Source clock)
    : segmentation_(std::move(segmentation)), clock_(std::move(clock)) {}

std::optional<PixelBuffer> BackgroundCompositor::quarter(const PixelBuffer& pixels) {
    if (reduction_ && reduction_->frame.isSameAs(pixels))
        return reduction_->quarter;
    reduction_.reset();
    if (!pixels || pixels.format() != PixelBuffer::Format::BGRA8 || pixels.width() % 4 != 0 ||
        pixels.height() % 4 != 0) {
        return std::nullopt;
    }
    const int width = pixels.width() / 4, height = pixels.height() / 4;
    if (!quarterPool_ || quarterPool_->width() != width || quarterPool_->height() != height)
        quarterPool_ = PixelBufferPool::create(width, height, PixelBuffer::Format::BGRA8, 2);
    auto small = quarterPool_ ? quarterPool_->take() : std::nullopt;
    if (!small)
        return std::nullopt;
    shrinkToQuarter(pixels, *small);
    reduction_ = Reduction{pixels, *small};
    return small;
}

std::optional<PixelBuffer> BackgroundCompositor::personMask(const PixelBuffer& pixels) {
    if (!segmentation_ || !pixels)
        return std::nullopt;
    const auto small = quarter(pixels);
    return segmentation_->personMask(small ? *small : pixels);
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
    const auto small =
        background.kind == Background::Kind::blur ? quarter(pixels) : std::optional<PixelBuffer>();
    // What `personMask` kept of this frame serves this composite only.
    reduction_.reset();
    if (!mask || mask->width() <= 0 || mask->height() <= 0)
        return std::nullopt;
    const Rect e = frame.extent();
    // Clamped before it is stretched, so that the mask keeps its value up to the frame's edges
    // instead of fading into the transparency outside it.
    const Image clampedMask = Image::fromPixelBuffer(*mask).clampedToExtent();
    const auto stretched = [&](double width, double height) {
        return clampedMask
            .transformed(AffineTransform::scale(width / mask->width(), height / mask->height()))
            .cropped({0, 0, width, height});
    };
    const Image m = stretched(e.width, e.height);

    Image back;
    switch (background.kind) {
        case Background::Kind::none:
            return frame;
        case Background::Kind::blur:
            back = quarterBlurred(
                small ? Image::fromPixelBuffer(*small)
                      : frame.transformed(AffineTransform::scale(0.25, 0.25), true),
                stretched(e.width / 4, e.height / 4), blurSigma(background.strength), e);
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
    // The mask is sampled at the centres of the small picture's pixels, as `composite` samples
    // the segmentation's mask there.
    const AffineTransform quarterSize = AffineTransform::scale(0.25, 0.25);
    return quarterBlurred(image.transformed(quarterSize, true), mask.transformed(quarterSize),
                          sigma, image.extent());
}

}  // namespace tavorix
