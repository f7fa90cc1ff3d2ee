#include "fakes/SyntheticCamera.h"

#include <chrono>
#include <cstring>
#include <utility>

#include "base/MediaClock.h"
#include "capture/CameraCapture.h"

namespace tavorix::fakes {

namespace {

// Frames handed to the capture queue and not yet taken, beyond which a frame is dropped.
constexpr int maxInFlight = 2;

}  // namespace

void drawTestPattern(const PixelBuffer& buffer, long n) {
    static constexpr uint8_t bars[7][3] = {{192, 192, 192}, {0, 192, 192}, {192, 192, 0},
                                           {0, 192, 0},     {192, 0, 192}, {0, 0, 192},
                                           {192, 0, 0}};
    const int w = buffer.width();
    const int h = buffer.height();
    const int sweep = int((n * 16) % w);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = buffer.row(y);
        for (int x = 0; x < w; ++x) {
            const uint8_t* bgr = bars[x * 7 / w];
            const bool lit = x >= sweep && x < sweep + 48;
            row[4 * x] = lit ? 255 : bgr[0];
            row[4 * x + 1] = lit ? 255 : bgr[1];
            row[4 * x + 2] = lit ? 255 : bgr[2];
            row[4 * x + 3] = 255;
        }
    }
}

SyntheticCamera::SyntheticCamera(CameraCapture& camera)
    : SyntheticCamera(camera, drawTestPattern) {}

SyntheticCamera::SyntheticCamera(CameraCapture& camera, Painter paint)
    : camera_(camera),
      paint_(std::move(paint)),
      pool_(PixelBufferPool::create(1920, 1080, PixelBuffer::Format::BGRA8)) {}

SyntheticCamera::~SyntheticCamera() {
    stop();
}

void SyntheticCamera::start() {
    if (running_.exchange(true))
        return;
    thread_ = std::thread([this] { run(); });
}

void SyntheticCamera::stop() {
    running_ = false;
    if (thread_.joinable())
        thread_.join();
    // The frames already handed over are taken before this returns.
    camera_.queue().sync([] {});
}

void SyntheticCamera::run() {
    auto next = std::chrono::steady_clock::now();
    long n = 0;
    while (running_) {
        if (inFlight_->load() >= maxInFlight) {
            ++dropped_;
        } else if (auto buffer = pool_->take()) {
            paint_(*buffer, n);
            const MediaTime time = MediaClock::hostTime();
            ++*inFlight_;
            camera_.queue().post([&camera = camera_, b = *buffer, time, inFlight = inFlight_] {
                camera.receive(b, time);
                --*inFlight;
            });
            ++frames_;
        }
        ++n;
        next += std::chrono::microseconds(33333);
        std::this_thread::sleep_until(next);
    }
}

}  // namespace tavorix::fakes
