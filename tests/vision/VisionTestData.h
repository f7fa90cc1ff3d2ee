#pragma once

#include <QImage>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "base/PixelBuffer.h"

namespace tavorix::testing {

inline std::filesystem::path modelPath(const std::string& name) {
    const char* folder = std::getenv("TAVORIX_MODELS_DIR");
    return std::filesystem::path(folder ? folder : TAVORIX_MODELS_DIR) / name;
}

// Files fetched by scripts/setup for the tests (photographs from Debian packages).
inline std::filesystem::path testDataPath(const std::string& name) {
    const char* folder = std::getenv("TAVORIX_TEST_DATA_DIR");
    return std::filesystem::path(folder ? folder : TAVORIX_TEST_DATA_DIR) / name;
}

inline std::vector<uint8_t> readBytes(const std::filesystem::path& path) {
    std::ifstream stream(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

inline PixelBuffer frameFromImage(const QImage& source) {
    const QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    PixelBuffer frame =
        *PixelBuffer::create(image.width(), image.height(), PixelBuffer::Format::BGRA8);
    for (int y = 0; y < image.height(); ++y) {
        std::memcpy(frame.row(y), image.constScanLine(y), std::size_t(image.width()) * 4);
    }
    return frame;
}

inline std::optional<PixelBuffer> photo(const std::string& name) {
    const QImage image(QString::fromStdString(testDataPath(name).string()));
    if (image.isNull())
        return std::nullopt;
    return frameFromImage(image);
}

// A BGRA frame of one colour.
inline PixelBuffer solidFrame(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
    PixelBuffer frame = *PixelBuffer::create(width, height, PixelBuffer::Format::BGRA8);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = frame.row(y);
        for (int x = 0; x < width; ++x) {
            row[4 * x] = b;
            row[4 * x + 1] = g;
            row[4 * x + 2] = r;
            row[4 * x + 3] = 255;
        }
    }
    return frame;
}

}  // namespace tavorix::testing
