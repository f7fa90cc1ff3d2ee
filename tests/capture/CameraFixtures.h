#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "base/PixelBuffer.h"
#include "capture/FakeVideoDeviceLayer.h"

namespace tavorix::testing {

// An opaque picture of one colour, or with its left half in a second colour.
inline PixelBuffer solidPicture(int width, int height, uint8_t b, uint8_t g, uint8_t r) {
    auto buffer = PixelBuffer::create(width, height, PixelBuffer::Format::BGRA8);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = buffer->row(y);
        for (int x = 0; x < width; ++x) {
            row[4 * x] = b;
            row[4 * x + 1] = g;
            row[4 * x + 2] = r;
            row[4 * x + 3] = 255;
        }
    }
    return *buffer;
}

// A camera with one format at one rate.
inline FakeVideoDeviceLayer::Camera camera(uint32_t pixelFormat, int width, int height,
                                           uint32_t rate = 30, const char* path = "/dev/video0") {
    FakeVideoDeviceLayer::Camera result;
    result.path = path;
    result.byId = std::string("/dev/v4l/by-id/usb-Fake_Camera_") + (path + 10) + "-video-index0";
    result.modes = {{pixelFormat, width, height, {rate}}};
    return result;
}

// Waits for a condition another thread makes true; false after five seconds.
inline bool eventually(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace tavorix::testing
