#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "fakes/FakeVideoDeviceLayer.h"

namespace tavorix::testing {

// A camera with one format at one rate.
inline fakes::FakeVideoDeviceLayer::Camera camera(uint32_t pixelFormat, int width, int height,
                                                  uint32_t rate = 30,
                                                  const char* path = "/dev/video0") {
    fakes::FakeVideoDeviceLayer::Camera result;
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
