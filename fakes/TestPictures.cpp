#include "fakes/TestPictures.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QTransform>
#include <cstdlib>
#include <cstring>

namespace tavorix::fakes {

PixelBuffer solidBuffer(int width, int height, QColor colour) {
    const QRgb premultiplied = qPremultiply(colour.rgba());
    const uint8_t b = uint8_t(qBlue(premultiplied)), g = uint8_t(qGreen(premultiplied)),
                  r = uint8_t(qRed(premultiplied)), a = uint8_t(qAlpha(premultiplied));
    PixelBuffer buffer = *PixelBuffer::create(width, height, PixelBuffer::Format::BGRA8);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = buffer.row(y);
        for (int x = 0; x < width; ++x) {
            row[4 * x] = b;
            row[4 * x + 1] = g;
            row[4 * x + 2] = r;
            row[4 * x + 3] = a;
        }
    }
    return buffer;
}

PixelBuffer rectangleMask(int width, int height, int x0, int y0, int x1, int y1) {
    PixelBuffer mask = *PixelBuffer::create(width, height, PixelBuffer::Format::OneComponent8);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x)
            mask.row(y)[x] = 255;
    }
    return mask;
}

PixelBuffer bufferOf(const QImage& bitmap) {
    const QImage source = bitmap.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    PixelBuffer buffer =
        *PixelBuffer::create(source.width(), source.height(), PixelBuffer::Format::BGRA8);
    for (int y = 0; y < source.height(); ++y) {
        std::memcpy(buffer.row(y), source.constScanLine(y), std::size_t(source.width()) * 4);
    }
    return buffer;
}

PixelBuffer halves(int width, int height, QColor left, QColor right) {
    QImage bitmap(width, height, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&bitmap);
    painter.fillRect(0, 0, width / 2, height, left);
    painter.fillRect(width / 2, 0, width - width / 2, height, right);
    painter.end();
    return bufferOf(bitmap);
}

QColor colourAt(const PixelBuffer& buffer, int x, int y) {
    if (!buffer || x < 0 || y < 0 || x >= buffer.width() || y >= buffer.height())
        return {};
    const uint8_t* p = buffer.row(y) + std::size_t(x) * 4;
    return QColor(p[2], p[1], p[0], p[3]);
}

QImage bandedPicture(int width, int height, const std::vector<Band>& bands) {
    QImage picture(width, height, QImage::Format_RGB32);
    QPainter painter(&picture);
    double top = 0;
    for (const Band& band : bands) {
        const double bottom = top + band.fraction * height;
        painter.fillRect(QRectF(0, top, width, bottom - top), band.color);
        top = bottom;
    }
    return picture;
}

bool writeJpeg(const QImage& upright, const QString& path, int quarterTurns) {
    const int turns = ((quarterTurns % 4) + 4) % 4;
    const QImage stored =
        turns == 0 ? upright : upright.transformed(QTransform().rotate(-90.0 * turns));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(92);
    if (!writer.write(stored))
        return false;
    if (turns != 0) {
        // An Exif block with one orientation entry (6: turn 90° clockwise, 3: 180°, 8: 270°).
        const char orientation = turns == 1 ? 6 : turns == 2 ? 3 : 8;
        QByteArray exif(
            "\xFF\xE1\x00\x22"
            "Exif\0\0"
            "MM\x00\x2A\x00\x00\x00\x08"
            "\x00\x01"
            "\x01\x12\x00\x03\x00\x00\x00\x01\x00\x00\x00\x00"
            "\x00\x00\x00\x00",
            36);
        exif[4 + 6 + 8 + 2 + 9] = orientation;
        bytes.insert(2, exif);
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

namespace {

void putMarker(QByteArray& out, uint8_t marker, const QByteArray& body) {
    const int length = int(body.size()) + 2;
    out.append(char(0xFF)).append(char(marker));
    out.append(char(length >> 8)).append(char(length & 0xFF));
    out.append(body);
}

}  // namespace

bool writeHugeGreyJpeg(const QString& path, int width, int height) {
    QByteArray header;
    header.append(char(0xFF)).append(char(0xD8));
    putMarker(header, 0xDB, QByteArray(1, 0) + QByteArray(64, 1));
    QByteArray frame;
    frame.append(char(8));
    frame.append(char(height >> 8)).append(char(height & 0xFF));
    frame.append(char(width >> 8)).append(char(width & 0xFF));
    frame.append(char(1)).append(char(1)).append(char(0x11)).append(char(0));
    putMarker(header, 0xC0, frame);
    // One-symbol tables: DC difference category 0 and end-of-block, each the 1-bit code "0".
    QByteArray counts(16, 0);
    counts[0] = 1;
    putMarker(header, 0xC4, QByteArray(1, char(0x00)) + counts + QByteArray(1, 0));
    putMarker(header, 0xC4, QByteArray(1, char(0x10)) + counts + QByteArray(1, 0));
    putMarker(header, 0xDA, QByteArray("\x01\x01\x00\x00\x3F\x00", 6));

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(header);
    // Two bits a block; pad a partial last byte with ones as JPEG asks.
    const qint64 blocks = qint64((width + 7) / 8) * ((height + 7) / 8);
    const QByteArray zeros(1 << 20, 0);
    qint64 left = blocks * 2 / 8;
    while (left > 0) {
        const qint64 chunk = std::min<qint64>(left, zeros.size());
        file.write(zeros.constData(), chunk);
        left -= chunk;
    }
    const int spareBits = int(blocks * 2 % 8);
    if (spareBits)
        file.write(QByteArray(1, char(0xFF >> spareBits)));
    file.write(QByteArray("\xFF\xD9", 2));
    return file.error() == QFileDevice::NoError;
}

QColor colourAt(const QImage& image, int x, int y) {
    if (image.isNull() || x < 0 || y < 0 || x >= image.width() || y >= image.height())
        return {};
    return image.pixelColor(x, y);
}

bool near(const QColor& a, const QColor& b, int tolerance) {
    return a.isValid() && b.isValid() && std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

}  // namespace tavorix::fakes
