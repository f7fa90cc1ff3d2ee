/*
 * Decodes a still picture no larger than the target needs, converts it to sRGB and cuts it to
 * fill. Size and transformation are asked of the reader first, because the scaled size must be set
 * before read() decodes anything.
 */
#include "library/FillDecoder.h"

#include <QColorSpace>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <cmath>

namespace tavorix {

std::optional<Image> decodeFilling(const QString& path, Size size) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (stored.isValid() && !stored.isEmpty()) {
        // The scaled size is in stored orientation; a quarter turn swaps what has to be covered.
        const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
        const double coverWidth = turned ? size.height : size.width;
        const double coverHeight = turned ? size.width : size.height;
        // The larger ratio wins so that both sides are covered: a 3840 × 2880 picture for 1920 ×
        // 1080 gives max(0.5, 0.375) = 0.5 and is decoded at 1920 × 1440. Rounding up keeps a side
        // from ending a pixel short.
        const double scale = std::max(coverWidth / stored.width(), coverHeight / stored.height());
        if (scale < 1) {
            reader.setScaledSize(QSize(int(std::ceil(stored.width() * scale)),
                                       int(std::ceil(stored.height() * scale))));
        }
    }
    QImage bitmap = reader.read();
    if (bitmap.isNull())
        return std::nullopt;
    const QColorSpace space = bitmap.colorSpace();
    if (space.isValid() && space != QColorSpace(QColorSpace::SRgb)) {
        bitmap.convertToColorSpace(QColorSpace::SRgb);
    }
    const Image picture = Image::fromBitmap(bitmap);
    const Rect extent = picture.extent();
    if (extent.isEmpty() || extent.isInfinite())
        return std::nullopt;
    return picture.aspectFill(size);
}

}  // namespace tavorix
