#include "effects/vanish/BackgroundPlate.h"

namespace tavorix {

namespace {

// Where the person may be, over the image's extent: their mask widened by its width / 45 (in
// mask pixels) and raised eightfold, so that no trace of their outline is taken for the room.
Image grown(const PixelBuffer& mask, const Rect& e) {
    const Image person = Image::fromPixelBuffer(mask);
    const Rect m = person.extent();
    constexpr float gain = 8;
    return person.clampedToExtent()
        .morphologyMaximum(m.width / 45)
        .cropped(m)
        .colorMatrix({gain, 0, 0, 0}, {gain, 0, 0, 0}, {gain, 0, 0, 0}, {0, 0, 0, 1}, {})
        .colorClamped()
        .clampedToExtent()
        .transformed(AffineTransform::scale(e.width / m.width, e.height / m.height)
                         .then(AffineTransform::translation(e.x, e.y)))
        .cropped(e);
}

}  // namespace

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
    if (!filled_) {
        const Image known = Image::fromPixelBuffer(*plate_);
        filled_ = filler_.fill(known).value_or(
            known.composited(Image::constant(Color::black()).cropped(known.extent())));
    }
    return filled_->blendedWithRedMask(image, grown(mask, image.extent()));
}

Image BackgroundPlate::update(const Image& image, const PixelBuffer& mask) {
    take(image, mask);
    return room(image, mask);
}

void BackgroundPlate::forget() {
    plate_.reset();
    filled_.reset();
    last_.reset();
    skipped_ = 0;
}

void BackgroundPlate::take(const Image& image, const PixelBuffer& mask) {
    skipped_ = 0;
    const Rect e = image.extent();
    const Image base =
        plate_ ? Image::fromPixelBuffer(*plate_) : Image::constant(Color::clear()).cropped(e);
    if (auto rendered = renderer_.render(base.blendedWithRedMask(image, grown(mask, e)))) {
        plate_ = std::move(*rendered);
        filled_.reset();
    }
}

}  // namespace tavorix
