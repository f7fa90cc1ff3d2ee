#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "base/PixelBufferPool.h"
#include "capture/CameraCapture.h"

namespace tavorix::fakes {

// A stand-in camera: delivers a moving 1920 × 1080 test pattern (or what its painter paints)
// into a CameraCapture at 30 frames a second, from its own thread, through the capture queue.
// Like a real camera it drops a frame rather than queue it behind two the capture queue has not
// taken yet. Its queued
// frames refer only to the camera side, and `stop` waits until they are taken, so it may go before
// the camera side does.
class SyntheticCamera {
public:
    // Paints frame number n into a 1920 × 1080 BGRA buffer, on the camera's own thread.
    using Painter = std::function<void(const PixelBuffer& buffer, long n)>;

    explicit SyntheticCamera(CameraCapture& camera);
    SyntheticCamera(CameraCapture& camera, Painter paint);
    ~SyntheticCamera();

    void start();
    void stop();
    long framesDelivered() const { return frames_.load(); }
    long framesDropped() const { return dropped_.load(); }

private:
    void run();

    CameraCapture& camera_;
    Painter paint_;
    std::shared_ptr<PixelBufferPool> pool_;
    std::atomic<bool> running_{false};
    std::atomic<long> frames_{0};
    std::atomic<long> dropped_{0};
    std::shared_ptr<std::atomic<int>> inFlight_ = std::make_shared<std::atomic<int>>(0);
    std::thread thread_;
};

// Draws frame number n of the test pattern: colour bars with a bright bar sweeping across.
void drawTestPattern(const PixelBuffer& buffer, long n);

}  // namespace tavorix::fakes
