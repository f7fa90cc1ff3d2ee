#include "effects/vanish/BackgroundPlate.h"

namespace tavorix {

namespace {

constexpr Size guessSize{240, 135};

// The image, edges repeated, scaled by (sx, sy) and cropped to `extent`.
Image scaled(const Image& image, double sx, double sy, const Rect& extent) {
    return image.clampedToExtent().transformed(AffineTransform::scale(sx, sy)).cropped(extent);
}

}  // namespace

BackgroundPlate::BackgroundPlate() : renderer_(outputSize) {}

Image BackgroundPlate::update(const Image& image, const PixelBuffer& mask) {
    const Rect e = image.extent();
    const Image person = Image::fromPixelBuffer(mask);
    const Rect m = person.extent();
    const Image grown = scaled(person.clampedToExtent().morphologyMaximum(m.width / 90).cropped(m),
                               e.width / m.width, e.height / m.height, e);
    const Image base = plate_ ? Image::fromPixelBuffer(*plate_) : fill(image, grown);
    const Image result = base.blendedWithRedMask(image, grown);
    if (auto rendered = renderer_.render(result))
        plate_ = std::move(*rendered);
    return plate_ ? Image::fromPixelBuffer(*plate_) : result;
}

void BackgroundPlate::forget() {
    plate_.reset();
}

Image BackgroundPlate::fill(const Image& image, const Image& person) {
    const Rect e = image.extent();
    const Rect small = Rect::ofSize(guessSize);
    const double sx = guessSize.width / e.width;
    const double sy = guessSize.height / e.height;
    const Image room = scaled(image, sx, sy, small);
    const Image where = scaled(person, sx, sy, small);
    const Image holes =
        Image::constant(Color::clear()).cropped(small).blendedWithRedMask(room, where);
    Image filled = holes.composited(holes.gaussianBlurred(3));
    filled = filled.composited(holes.gaussianBlurred(10));
    filled = filled.composited(holes.gaussianBlurred(35)).cropped(small);
    const Image opaque =
        filled.colorMatrix({1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {}, {0, 0, 0, 1});
    return scaled(opaque, 1 / sx, 1 / sy, e);
}

}  // namespace tavorix
