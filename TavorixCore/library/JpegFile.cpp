/*
 * Renders an image to a bitmap, encodes it into memory and hands the finished bytes to
 * DurableFile. A failed render or encoding therefore returns before the target path is touched.
 */
#include "library/JpegFile.h"

#include <QBuffer>
#include <QImageWriter>
#include <algorithm>
#include <cmath>

#include "imaging/exec/RenderContext.h"
#include "library/DurableFile.h"

namespace tavorix::JpegFile {

Result<void, LibraryError> write(const Image& image, const Rect& bounds, const QString& path,
                                 double quality, const QString& action) {
    QImage bitmap = RenderContext::renderBitmap(image, bounds);
    if (bitmap.isNull())
        return LibraryError::unknownWrite(path);
    // The premultiplied colours are written as they are, as over black.
    bitmap.reinterpretAsFormat(QImage::Format_RGBX8888);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    // Rounded, not truncated: 0.29 * 100 is slightly below 29 in binary and would become 28.
    // Values outside 0…1 are clamped first.
    writer.setQuality(int(std::lround(std::clamp(quality, 0.0, 1.0) * 100)));
    if (!writer.write(bitmap) || bytes.isEmpty())
        return LibraryError::unknownWrite(path);
    return DurableFile::write(path, bytes, action);
}

}  // namespace tavorix::JpegFile
