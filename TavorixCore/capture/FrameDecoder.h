#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "base/PixelBuffer.h"
#include "base/PixelBufferPool.h"
#include "capture/CaptureFormat.h"

struct SwsContext;

namespace tavorix {

// Turns the frames of one capture format (MJPEG, YUYV or NV12) into opaque BGRA buffers
// (alpha 255) from its own pool: MJPEG through libjpeg-turbo straight to BGRA, the raw formats
// through libswscale. A JPEG frame is kept when every row was decoded from its data; bytes
// between the data and the end marker (padding, a stray byte) are harmless, as webcams send
// them.
// Queue: the capture thread of the session that owns it; the buffers it gives may travel.
class FrameDecoder {
public:
    // bytesPerLine is the row length of a raw frame as the driver reports it (0: packed rows).
    static std::unique_ptr<FrameDecoder> create(const CaptureFormat& format,
                                                std::size_t bytesPerLine);
    ~FrameDecoder();
    FrameDecoder(const FrameDecoder&) = delete;
    FrameDecoder& operator=(const FrameDecoder&) = delete;

    // None for a corrupt or short frame (a JPEG whose data does not fill every row), or a
    // JPEG of another size.
    std::optional<PixelBuffer> decode(const uint8_t* data, std::size_t size);

private:
    FrameDecoder(const CaptureFormat& format, std::size_t bytesPerLine,
                 std::shared_ptr<PixelBufferPool> pool);
    std::optional<PixelBuffer> decodeJpeg(const uint8_t* data, std::size_t size);
    std::optional<PixelBuffer> readJpeg(const uint8_t* data, std::size_t size);
    struct Jpeg;
    std::optional<PixelBuffer> convertRaw(const uint8_t* data, std::size_t size);

    const CaptureFormat format_;
    const std::size_t bytesPerLine_;
    std::shared_ptr<PixelBufferPool> pool_;
    std::unique_ptr<Jpeg> jpeg_;    // libjpeg decompressor, MJPEG only
    std::vector<uint8_t> ended_;    // a frame given its missing end marker
    SwsContext* scaler_ = nullptr;  // raw formats only
};

}  // namespace tavorix
