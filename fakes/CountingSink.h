#pragma once

#include <atomic>
#include <chrono>
#include <optional>

#include "base/PixelBuffer.h"
#include "base/SampleBuffer.h"
#include "output/FrameSink.h"

namespace tavorix::fakes {

// A virtual camera that is always there and only counts what it is given: every frame, the
// fresh ones (a buffer other than the one sent before it, not a re-sent frame), the frames that
// are entirely black (what a viewer would see as a dropped picture), and the
// intervals between frames on the monotonic clock, the longest and the stalls among them.
// Queue: the engine queue; the counts may be read from any thread.
class CountingSink : public FrameSink {
public:
    // An interval between two frames longer than this is a stall a viewer notices.
    static constexpr std::chrono::milliseconds stall{45};

    struct Counts {
        std::atomic<long> frames{0};
        std::atomic<long> fresh{0};
        std::atomic<long> black{0};
        std::atomic<long> stalls{0};
        std::atomic<long> longestIntervalUs{0};
    };

    explicit CountingSink(Counts& counts) : counts_(counts) {}
    bool connect() override {
        connected_ = true;
        return true;
    }
    bool send(const SampleBuffer& sample) override {
        if (!connected_)
            return false;
        ++counts_.frames;
        if (!previous_ || !previous_->isSameAs(sample.pixelBuffer()))
            ++counts_.fresh;
        previous_ = sample.pixelBuffer();
        if (entirelyBlack(sample.pixelBuffer()))
            ++counts_.black;
        const auto now = std::chrono::steady_clock::now();
        if (last_) {
            const auto interval = now - *last_;
            if (interval > stall)
                ++counts_.stalls;
            const long us =
                long(std::chrono::duration_cast<std::chrono::microseconds>(interval).count());
            if (us > counts_.longestIntervalUs.load())
                counts_.longestIntervalUs = us;
        }
        last_ = now;
        return true;
    }
    // A reconnection starts the intervals afresh.
    void disconnect() override {
        connected_ = false;
        last_.reset();
    }
    std::optional<VirtualCameraTarget> target() const override {
        if (!connected_)
            return std::nullopt;
        return VirtualCameraTarget{"counter", "counter"};
    }

private:
    static bool entirelyBlack(const PixelBuffer& frame) {
        for (int y = 0; y < frame.height(); ++y) {
            const uint8_t* row = frame.row(y);
            for (int x = 0; x < frame.width(); ++x) {
                if (row[4 * x] != 0 || row[4 * x + 1] != 0 || row[4 * x + 2] != 0)
                    return false;
            }
        }
        return true;
    }

    Counts& counts_;
    bool connected_ = false;
    std::optional<std::chrono::steady_clock::time_point> last_;
    std::optional<PixelBuffer> previous_;
};

}  // namespace tavorix::fakes
