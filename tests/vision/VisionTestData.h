#pragma once

#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "base/PixelBuffer.h"
#include "fakes/TestPictures.h"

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

inline std::optional<PixelBuffer> photo(const std::string& name) {
    const QImage image(QString::fromStdString(testDataPath(name).string()));
    if (image.isNull())
        return std::nullopt;
    return fakes::bufferOf(image);
}

}  // namespace tavorix::testing
