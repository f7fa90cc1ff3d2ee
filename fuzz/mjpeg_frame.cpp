// Feeds arbitrary bytes to the camera's MJPEG decoding as one 64 × 48 frame. Whatever it keeps
// is a whole opaque picture of that size.
#include <linux/videodev2.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "capture/FrameDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto decoder =
        tavorix::FrameDecoder::create({V4L2_PIX_FMT_MJPEG, 64, 48, 1, 30}, 0);
    if (!decoder)
        std::abort();
    const auto frame = decoder->decode(data, size);
    if (!frame)
        return 0;
    if (frame->width() != 64 || frame->height() != 48)
        std::abort();
    for (int y = 0; y < frame->height(); ++y) {
        for (int x = 0; x < frame->width(); ++x) {
            if (frame->row(y)[4 * x + 3] != 255)
                std::abort();
        }
    }
    return 0;
}
