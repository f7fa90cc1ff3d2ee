#include "base/PixelBuffer.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace tavorix {

struct PixelBuffer::Storage {
    int width = 0;
    int height = 0;
    Format format = Format::BGRA8;
    std::size_t bytesPerRow = 0;
    uint8_t* data = nullptr;
    std::function<void()> release;
    ColorTags tags;

    ~Storage() {
        if (release)
            release();
    }
};

std::optional<PixelBuffer> PixelBuffer::create(int width, int height, Format format) {
    if (width <= 0 || height <= 0 || width > 1 << 15 || height > 1 << 15)
        return std::nullopt;
    const std::size_t bpp = format == Format::BGRA8 ? 4 : 1;
    const std::size_t stride = (std::size_t(width) * bpp + 63) & ~std::size_t(63);
    const std::size_t bytes = stride * std::size_t(height);
    void* memory = std::aligned_alloc(64, bytes);
    if (memory == nullptr)
        return std::nullopt;
    std::memset(memory, 0, bytes);
    return wrap(width, height, format, static_cast<uint8_t*>(memory), stride,
                [memory] { std::free(memory); });
}

PixelBuffer PixelBuffer::wrap(int width, int height, Format format, uint8_t* data,
                              std::size_t bytesPerRow, std::function<void()> release) {
    auto storage = std::make_shared<Storage>();
    storage->width = width;
    storage->height = height;
    storage->format = format;
    storage->bytesPerRow = bytesPerRow;
    storage->data = data;
    storage->release = std::move(release);
    return PixelBuffer(std::move(storage));
}

int PixelBuffer::width() const {
    return storage_ ? storage_->width : 0;
}
int PixelBuffer::height() const {
    return storage_ ? storage_->height : 0;
}
PixelBuffer::Format PixelBuffer::format() const {
    return storage_ ? storage_->format : Format::BGRA8;
}
std::size_t PixelBuffer::bytesPerRow() const {
    return storage_ ? storage_->bytesPerRow : 0;
}
uint8_t* PixelBuffer::data() const {
    return storage_ ? storage_->data : nullptr;
}

PixelBuffer::ColorTags PixelBuffer::colorTags() const {
    return storage_ ? storage_->tags : ColorTags{};
}

void PixelBuffer::setColorTags(const ColorTags& tags) const {
    if (storage_)
        storage_->tags = tags;
}

}  // namespace tavorix
