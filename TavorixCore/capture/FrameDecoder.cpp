#include "capture/FrameDecoder.h"

#include <linux/videodev2.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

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

// One libjpeg decompressor and what its error handler saw of the current frame. A fatal error
// jumps back to `reading`; warnings are sorted, not fatal.
struct FrameDecoder::Jpeg {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    std::jmp_buf reading{};
    // A warning from inside the picture's data (premature end, bad code, a marker in the
    // middle): some rows were not decoded from the frame.
    bool damaged = false;

    Jpeg() {
        info.err = jpeg_std_error(&errors);
        errors.error_exit = [](j_common_ptr common) {
            std::longjmp(static_cast<Jpeg*>(common->client_data)->reading, 1);
        };
        errors.emit_message = [](j_common_ptr common, int level) {
            // Level −1 is a warning, the others are traces. Extraneous bytes before a marker
            // are what follows the last row's data; every other warning leaves rows unread.
            if (level < 0 && common->err->msg_code != JWRN_EXTRANEOUS_DATA)
                static_cast<Jpeg*>(common->client_data)->damaged = true;
        };
        jpeg_create_decompress(&info);
        info.client_data = this;
    }
    ~Jpeg() { jpeg_destroy_decompress(&info); }
    Jpeg(const Jpeg&) = delete;
    Jpeg& operator=(const Jpeg&) = delete;
};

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
        decoder->jpeg_ = std::make_unique<Jpeg>();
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
    // Some webcams leave out the end-of-image marker, some pad the frame with zeros after it
    // or in its place. Without a marker one is put after everything: zeros may be the last data
    // bytes, and padding after the data only costs the harmless extraneous-bytes warning. A
    // complete frame then decodes whole and a cut-off one is found short.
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
    return readJpeg(data, size);
}

std::optional<PixelBuffer> FrameDecoder::readJpeg(const uint8_t* data, std::size_t size) {
    auto buffer = pool_->take();
    if (!buffer)
        return std::nullopt;
    jpeg_decompress_struct& info = jpeg_->info;
    jpeg_->damaged = false;
    // Nothing with a destructor is made between here and the last libjpeg call: a fatal error
    // jumps back over it.
    if (setjmp(jpeg_->reading) != 0) {
        jpeg_abort_decompress(&info);
        return std::nullopt;
    }
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || int(info.image_width) != format_.width ||
        int(info.image_height) != format_.height) {
        jpeg_abort_decompress(&info);
        return std::nullopt;
    }
    info.out_color_space = JCS_EXT_BGRA;
    info.dct_method = JDCT_IFAST;
    jpeg_start_decompress(&info);
    while (info.output_scanline < info.output_height && !jpeg_->damaged) {
        JSAMPROW rows[16];
        const JDIMENSION count =
            std::min<JDIMENSION>(16, info.output_height - info.output_scanline);
        for (JDIMENSION i = 0; i < count; ++i)
            rows[i] = buffer->row(int(info.output_scanline + i));
        if (jpeg_read_scanlines(&info, rows, count) == 0)
            break;
    }
    if (info.output_scanline < info.output_height || jpeg_->damaged) {
        jpeg_abort_decompress(&info);
        return std::nullopt;
    }
    // Reads on to the end marker: bytes before it are the harmless warning.
    jpeg_finish_decompress(&info);
    if (jpeg_->damaged)
        return std::nullopt;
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
