/*
 * Makes small H.264 movies for the tests, and the BGRA frames that go into them. TestMovie::write
 * asks `draw` for one frame after another, stamps it on a scale of 600 units a second and hands it
 * to FFmpegMovieWriter, and a step that fails is reported both as a test failure and as a false
 * result. bufferOf and halves turn Qt images into such frames, and colourAt reads a pixel back for
 * a test to compare.
 */
#include "library/TestMovies.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <cmath>
#include <cstring>

#include "playback/FFmpegMovieWriter.h"

namespace tavorix::testing {

bool TestMovie::write(const QString& path) const {
    MovieWriter::Settings settings;
    settings.width = width;
    settings.height = height;
    settings.averageBitRate = 2'000'000;
    settings.sessionStart = MediaTime::make(0, 600);
    settings.rotation = rotation;
    settings.preset = "ultrafast";
    auto made = FFmpegMovieWriter::create(path, settings);
    if (const auto* error = std::get_if<MovieError>(&made)) {
        ADD_FAILURE() << "cannot make " << path.toStdString() << ": "
                      << error->description.toStdString();
        return false;
    }
    MovieWriter& writer = *std::get<0>(made);
    const auto at = [this](int index) {
        // Computed from the index rather than by adding steps, so rounding does not build up: at
        // 29.97 fps frame 100 lands on 2002, where a hundred steps of 20 would give 2000.
        return MediaTime::make(std::llround(index / fps * 600), 600);
    };
    for (int i = 0; i < frames; ++i) {
        if (auto error = writer.append(draw(i), at(i))) {
            ADD_FAILURE() << "frame " << i << ": " << error->description.toStdString();
            return false;
        }
    }
    if (auto error = writer.finish(at(frames))) {
        ADD_FAILURE() << "finish: " << error->description.toStdString();
        return false;
    }
    return true;
}

PixelBuffer bufferOf(const QImage& bitmap) {
    const QImage source = bitmap.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    PixelBuffer buffer =
        *PixelBuffer::create(source.width(), source.height(), PixelBuffer::Format::BGRA8);
    for (int y = 0; y < source.height(); ++y) {
        // Row by row, because the two images may pad their rows differently; only the four bytes
        // of each pixel are copied.
        std::memcpy(buffer.row(y), source.constScanLine(y), std::size_t(source.width()) * 4);
    }
    return buffer;
}

PixelBuffer halves(int width, int height, QColor left, QColor right) {
    QImage bitmap(width, height, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&bitmap);
    painter.fillRect(0, 0, width / 2, height, left);
    // The right half takes the odd column: a width of 5 is split into 2 and 3.
    painter.fillRect(width / 2, 0, width - width / 2, height, right);
    painter.end();
    return bufferOf(bitmap);
}

QColor colourAt(const PixelBuffer& buffer, int x, int y) {
    if (!buffer || x < 0 || y < 0 || x >= buffer.width() || y >= buffer.height())
        return {};
    const uint8_t* p = buffer.row(y) + std::size_t(x) * 4;
    // Bytes lie in the order blue, green, red, alpha, while QColor takes red first. The values
    // stay premultiplied, which matters only for pixels that are not opaque.
    return QColor(p[2], p[1], p[0], p[3]);
}

}  // namespace tavorix::testing
