#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavorix {

class VideoDeviceLayer;

// One way a camera can deliver its frames: pixel format, frame size and frame interval.
struct CaptureFormat {
    uint32_t pixelFormat = 0;  // V4L2 four-character code: MJPEG/JPEG, YUYV or NV12
    int width = 0;
    int height = 0;
    // Seconds per frame as a fraction; a numerator of 0 means the driver does not say.
    uint32_t intervalNumerator = 0;
    uint32_t intervalDenominator = 0;

    // Frames a second; 0 when unknown.
    double frameRate() const;
    bool isCompressed() const;
    // For people: "MJPG 1920×1080 30 fps".
    std::string description() const;

    // Pixel formats the camera side can turn into BGRA.
    static bool isSupported(uint32_t pixelFormat);
    // Every supported combination the open node offers.
    static std::vector<CaptureFormat> offered(VideoDeviceLayer& layer, int fd);
    // 1920 × 1080 at 30 fps when offered (a raw format before MJPEG), else 1920 × 1080 at 25 fps
    // or more, else the largest format at 25 fps or more, else the largest; none when nothing
    // is offered.
    static std::optional<CaptureFormat> choose(const std::vector<CaptureFormat>& formats);

    friend bool operator==(const CaptureFormat&, const CaptureFormat&) = default;
};

}  // namespace tavorix
