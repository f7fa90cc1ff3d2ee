#include "effects/vanish/BackgroundPlate.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace tavorix {

namespace {

// The mask widened by `radius` pixels (the largest value over the square around each pixel)
// and raised by `gain`, clamped: made on the processor at the mask's own small size.
PixelBuffer widened(const PixelBuffer& mask, int radius, int gain) {
    const int w = mask.width(), h = mask.height();
    std::vector<std::uint8_t> across(std::size_t(w) * std::size_t(h));
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = mask.row(y);
        for (int x = 0; x < w; ++x) {
            const int lo = std::max(0, x - radius), hi = std::min(w - 1, x + radius);
            across[std::size_t(y) * std::size_t(w) + std::size_t(x)] =
                *std::max_element(row + lo, row + hi + 1);
        }
    }
    PixelBuffer out = *PixelBuffer::create(w, h, PixelBuffer::Format::OneComponent8);
    for (int y = 0; y < h; ++y) {
        const int lo = std::max(0, y - radius), hi = std::min(h - 1, y + radius);
        std::uint8_t* row = out.row(y);
        for (int x = 0; x < w; ++x) {
            int v = 0;
            for (int j = lo; j <= hi; ++j)
                v = std::max(v, int(across[std::size_t(j) * std::size_t(w) + std::size_t(x)]));
            row[x] = std::uint8_t(std::min(255, v * gain));
        }
    }
    return out;
}

// A mask buffer stretched over the image's extent.
Image over(const PixelBuffer& mask, const Rect& e) {
    return Image::fromPixelBuffer(mask)
        .clampedToExtent()
        .transformed(AffineTransform::scale(e.width / mask.width(), e.height / mask.height())
                         .then(AffineTransform::translation(e.x, e.y)))
        .cropped(e);
}

}  // namespace

// The person a little widened: by their mask's width / 90 in mask pixels. Where the room is
// shown from memory, that; where it is not learnt from, that raised twice, so that nothing of
// the person's outline (whose mask trails off) is taken for the room.
BackgroundPlate::Masks::Masks(const PixelBuffer& mask)
    : source(mask),
      shown(widened(mask, int(std::lround(mask.width() / 90.0)), 1)),
      unlearnt(widened(mask, int(std::lround(mask.width() / 90.0)), 2)) {}

const BackgroundPlate::Masks& BackgroundPlate::masksOf(const PixelBuffer& mask) {
    if (!masks_ || !masks_->source.isSameAs(mask))
        masks_.emplace(mask);
    return *masks_;
}

BackgroundPlate::BackgroundPlate() : renderer_(outputSize), filler_(fillSize) {}

void BackgroundPlate::learn(const Image& image, const PixelBuffer& mask, double now) {
    if (last_ && (now < *last_ || now - *last_ > gap_s))
        forget();
    last_ = now;
    if (plate_ && ++skipped_ < learnEvery)
        return;
    take(image, mask);
}

Image BackgroundPlate::room(const Image& image, const PixelBuffer& mask) {
    if (!plate_)
        return image;
    const Image shown = Image::fromPixelBuffer(*plate_).blendedWithRedMask(
        image, over(masksOf(mask).shown, image.extent()));
    if (fill_ && learntSinceFill_ < fillEvery)
        return shown.composited(*fill_);
    learntSinceFill_ = 0;
    // Rendered once: the fill reads it at its reduced size, the frame at its own.
    const auto rendered = renderer_.render(shown);
    const Image known = rendered ? Image::fromPixelBuffer(*rendered) : shown;
    fill_ = filler_.fill(known).value_or(Image::constant(Color::black()).cropped(image.extent()));
    return known.composited(*fill_);
}

Image BackgroundPlate::update(const Image& image, const PixelBuffer& mask) {
    take(image, mask);
    return room(image, mask);
}

void BackgroundPlate::forget() {
    plate_.reset();
    fill_.reset();
    learntSinceFill_ = 0;
    masks_.reset();
    last_.reset();
    skipped_ = 0;
}

void BackgroundPlate::take(const Image& image, const PixelBuffer& mask) {
    skipped_ = 0;
    const Rect e = image.extent();
    const Image base =
        plate_ ? Image::fromPixelBuffer(*plate_) : Image::constant(Color::clear()).cropped(e);
    if (auto rendered =
            renderer_.render(base.blendedWithRedMask(image, over(masksOf(mask).unlearnt, e)))) {
        plate_ = std::move(*rendered);
        ++learntSinceFill_;
    }
}

}  // namespace tavorix
