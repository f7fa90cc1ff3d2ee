#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tavorix {

// A reference-counted frame of pixels: 32-bit BGRA (premultiplied, 8 bits a channel) or one
// 8-bit channel. Copies share the same pixels; the memory is released (or handed back to its
// pool) when the last copy goes. Row 0 is the top row of the picture.
//
// Thread safety: the handle may be copied on any thread. Writing pixels or colour tags is the
// business of whoever made the buffer, before it is handed on.
class PixelBuffer {
public:
    enum class Format { BGRA8, OneComponent8 };

    // Colour attachments; an empty string means the tag is absent.
    struct ColorTags {
        std::string primaries;
        std::string transfer;
        std::string matrix;
        friend bool operator==(const ColorTags&, const ColorTags&) = default;
    };
    static constexpr const char* bt709 = "ITU_R_709_2";
    static ColorTags bt709Tags() { return {bt709, bt709, bt709}; }

    PixelBuffer() = default;

    // A new zeroed buffer with rows aligned to 64 bytes; none for a size that cannot be made.
    static std::optional<PixelBuffer> create(int width, int height, Format format);
    // Wraps memory owned elsewhere (a decoder's frame, a pool's block); `release` runs once,
    // when the last copy goes.
    static PixelBuffer wrap(int width, int height, Format format, uint8_t* data,
                            std::size_t bytesPerRow, std::function<void()> release);

    explicit operator bool() const { return storage_ != nullptr; }
    int width() const;
    int height() const;
    Format format() const;
    std::size_t bytesPerRow() const;
    int bytesPerPixel() const { return format() == Format::BGRA8 ? 4 : 1; }
    uint8_t* data() const;
    uint8_t* row(int y) const { return data() + std::size_t(y) * bytesPerRow(); }

    ColorTags colorTags() const;
    void setColorTags(const ColorTags& tags) const;

    bool isSameAs(const PixelBuffer& other) const { return storage_ == other.storage_; }
    long useCount() const { return storage_.use_count(); }

private:
    struct Storage;
    explicit PixelBuffer(std::shared_ptr<Storage> storage) : storage_(std::move(storage)) {}
    std::shared_ptr<Storage> storage_;
};

}  // namespace tavorix
