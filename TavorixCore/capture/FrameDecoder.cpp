#include "capture/FrameDecoder.h"

#include <linux/videodev2.h>
#include <turbojpeg.h>

extern "C" {
#include <libswscale/swscale.h>
}

namespace tavorix {

namespace {

// Buffers out at once: one being decoded, one waiting for the capture queue, and the frames the
// pipeline still holds (the newest processed frame, a parked one, the recorder's).
constexpr std::size_t idleBuffers = 4;

std::size_t packedBytesPerLine(const CaptureFormat& format) {
    return format.pixelFormat == V4L2_PIX_FMT_YUYV ? std::size_t(format.width) * 2
                                                   : std::size_t(format.width);
}

}  // namespace

std::unique_ptr<FrameDecoder> FrameDecoder::create(const CaptureFormat& format,
                                                   std::size_t bytesPerLine) {
    if (!CaptureFormat::isSupported(format.pixelFormat))
        return nullptr;
    auto pool = PixelBufferPool::create(format.width, format.height, PixelBuffer::Format::BGRA8,
                                        idleBuffers);
    if (!pool)
        return nullptr;
    if (bytesPerLine < packedBytesPerLine(format))
        bytesPerLine = packedBytesPerLine(format);
    std::unique_ptr<FrameDecoder> decoder(new FrameDecoder(format, bytesPerLine, std::move(pool)));
    if (format.isCompressed()) {
        decoder->jpeg_ = tjInitDecompress();
        if (!decoder->jpeg_)
            return nullptr;
    } else {
        const AVPixelFormat source =
            format.pixelFormat == V4L2_PIX_FMT_YUYV ? AV_PIX_FMT_YUYV422 : AV_PIX_FMT_NV12;
        decoder->scaler_ =
            sws_getContext(format.width, format.height, source, format.width, format.height,
                           AV_PIX_FMT_BGRA, SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
        if (!decoder->scaler_)
            return nullptr;
    }
    return decoder;
}

FrameDecoder::FrameDecoder(const CaptureFormat& format, std::size_t bytesPerLine,
                           std::shared_ptr<PixelBufferPool> pool)
    : format_(format), bytesPerLine_(bytesPerLine), pool_(std::move(pool)) {}

FrameDecoder::~FrameDecoder() {
    if (jpeg_)
        tjDestroy(jpeg_);
    sws_freeContext(scaler_);
}

std::optional<PixelBuffer> FrameDecoder::decode(const uint8_t* data, std::size_t size) {
    if (!data || size == 0)
        return std::nullopt;
    auto buffer = format_.isCompressed() ? decodeJpeg(data, size) : convertRaw(data, size);
    if (buffer)
        buffer->setColorTags(PixelBuffer::bt709Tags());
    return buffer;
}

std::optional<PixelBuffer> FrameDecoder::decodeJpeg(const uint8_t* data, std::size_t size) {
    // Some webcams leave out the end-of-image marker. Given the marker, a complete frame decodes
    // cleanly; a cut-off one still ends early and is dropped below. Zeros after the marker are
    // padding (zeros before it may be stuffed entropy bytes, so nothing is trimmed).
    std::size_t last = size;
    while (last > 2 && data[last - 1] == 0)
        --last;
    if (size >= 2 && !(data[last - 2] == 0xff && data[last - 1] == 0xd9)) {
        ended_.assign(data, data + size);
        ended_.push_back(0xff);
        ended_.push_back(0xd9);
        data = ended_.data();
        size = ended_.size();
    }
    auto buffer = readJpeg(data, size);
    if (!buffer) {
        // A failed read can leave the decompressor in a state that spoils the next frame.
        tjDestroy(jpeg_);
        jpeg_ = tjInitDecompress();
    }
    return buffer;
}

std::optional<PixelBuffer> FrameDecoder::readJpeg(const uint8_t* data, std::size_t size) {
    if (!jpeg_)
        return std::nullopt;
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colorspace = 0;
    if (tjDecompressHeader3(jpeg_, data, size, &width, &height, &subsampling, &colorspace) != 0) {
        return std::nullopt;
    }
    if (width != format_.width || height != format_.height)
        return std::nullopt;
    auto buffer = pool_->take();
    if (!buffer)
        return std::nullopt;
    // Any warning (a truncated or damaged stream) stops decoding: a half-decoded frame is never
    // shown.
    if (tjDecompress2(jpeg_, data, size, buffer->data(), width, int(buffer->bytesPerRow()), height,
                      TJPF_BGRA, TJFLAG_FASTDCT | TJFLAG_STOPONWARNING) != 0) {
        return std::nullopt;
    }
    return buffer;
}

std::optional<PixelBuffer> FrameDecoder::convertRaw(const uint8_t* data, std::size_t size) {
    const std::size_t luma = bytesPerLine_ * std::size_t(format_.height);
    const bool planar = format_.pixelFormat == V4L2_PIX_FMT_NV12;
    const std::size_t needed = planar ? luma + luma / 2 : luma;
    if (size < needed)
        return std::nullopt;
    auto buffer = pool_->take();
    if (!buffer)
        return std::nullopt;
    const uint8_t* source[4] = {data, planar ? data + luma : nullptr, nullptr, nullptr};
    const int sourceStride[4] = {int(bytesPerLine_), planar ? int(bytesPerLine_) : 0, 0, 0};
    uint8_t* target[4] = {buffer->data(), nullptr, nullptr, nullptr};
    const int targetStride[4] = {int(buffer->bytesPerRow()), 0, 0, 0};
    if (sws_scale(scaler_, source, sourceStride, 0, format_.height, target, targetStride) !=
        format_.height) {
        return std::nullopt;
    }
    return buffer;
}

}  // namespace tavorix
