#include "effects/vanish/BackgroundPlate.h"

namespace tavorix {

namespace {

// Where the person is, over the image's extent: their mask widened by its width / `widening`
// (in mask pixels) and raised by `gain`.
Image grown(const PixelBuffer& mask, const Rect& e, double widening, float gain) {
    const Image person = Image::fromPixelBuffer(mask);
    const Rect m = person.extent();
    Image widened = person.clampedToExtent().morphologyMaximum(m.width / widening).cropped(m);
    if (gain != 1)
        widened =
            widened.colorMatrix({gain, 0, 0, 0}, {gain, 0, 0, 0}, {gain, 0, 0, 0}, {0, 0, 0, 1}, {})
                .colorClamped();
    return widened.clampedToExtent()
        .transformed(AffineTransform::scale(e.width / m.width, e.height / m.height)
                         .then(AffineTransform::translation(e.x, e.y)))
        .cropped(e);
}

// Where the room is shown from memory: the person a little widened.
Image shownMask(const PixelBuffer& mask, const Rect& e) {
    return grown(mask, e, 90, 1);
}

// Where the room is not learnt from: wider, and fully wherever the mask reaches half, so that
// nothing of the person's outline (whose mask trails off) is taken for the room.
Image unlearntMask(const PixelBuffer& mask, const Rect& e) {
    return grown(mask, e, 60, 2);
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
    const Image known =
        Image::fromPixelBuffer(*plate_).blendedWithRedMask(image, shownMask(mask, image.extent()));
    return filler_.fill(known).value_or(
        known.composited(Image::constant(Color::black()).cropped(image.extent())));
}

Image BackgroundPlate::update(const Image& image, const PixelBuffer& mask) {
    take(image, mask);
    return room(image, mask);
}

void BackgroundPlate::forget() {
    plate_.reset();
    last_.reset();
    skipped_ = 0;
}

void BackgroundPlate::take(const Image& image, const PixelBuffer& mask) {
    skipped_ = 0;
    const Rect e = image.extent();
    const Image base =
        plate_ ? Image::fromPixelBuffer(*plate_) : Image::constant(Color::clear()).cropped(e);
    if (auto rendered = renderer_.render(base.blendedWithRedMask(image, unlearntMask(mask, e)))) {
        plate_ = std::move(*rendered);
    }
}

}  // namespace tavorix
