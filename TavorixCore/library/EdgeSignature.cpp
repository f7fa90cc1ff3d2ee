/*
 * Reduces a picture to border bytes by which two pictures can be compared. The picture is shrunk,
 * rendered and sampled in a fixed order, and score relies on that order because it pairs bytes by
 * index.
 */
#include "library/EdgeSignature.h"

#include <QImage>
#include <cstdlib>

#include "imaging/exec/RenderContext.h"

namespace tavorix {

std::optional<EdgeSignature> EdgeSignature::of(const Image& picture) {
    const Rect extent = picture.extent();
    if (extent.isEmpty() || extent.isInfinite())
        return std::nullopt;
    // Moves the extent's corner to the origin, then scales each axis by itself: 1920 × 1080
    // shrinks by 60 both ways, other proportions are distorted to fit.
    const AffineTransform shrink =
        AffineTransform::translation(-extent.minX(), -extent.minY())
            .then(AffineTransform::scale(width / extent.width, height / extent.height));
    const Image small = picture.clampedToExtent().transformed(shrink, true);
    QImage bitmap = RenderContext::renderBitmap(small, Rect{0, 0, width, height});
    if (bitmap.isNull())
        return std::nullopt;
    // The sampling below needs four bytes per pixel with red, green and blue first.
    if (bitmap.format() != QImage::Format_RGBA8888_Premultiplied) {
        bitmap.convertTo(QImage::Format_RGBA8888_Premultiplied);
    }
    EdgeSignature signature;
    std::size_t next = 0;
    for (int row = 0; row < 12; ++row) {
        const uint8_t* line = bitmap.constScanLine(row);
        for (int column : {0, 1, 2, 3, 28, 29, 30, 31}) {
            for (int channel = 0; channel < 3; ++channel) {
                signature.bytes_[next++] = line[column * 4 + channel];
            }
        }
    }
    return signature;
}

double EdgeSignature::score(const EdgeSignature& candidate) const {
    int sum = 0;
    for (std::size_t i = 0; i < length; ++i) {
        sum += std::abs(int(bytes_[i]) - int(candidate.bytes_[i]));
    }
    // If every byte differs by 10, this is 2880 / 288 = 10.
    return double(sum) / double(length);
}

}  // namespace tavorix
