#pragma once

#include <atomic>
#include <optional>

#include "base/PixelBuffer.h"
#include "base/SampleBuffer.h"
#include "output/FrameSink.h"

namespace tavorix::fakes {

// A virtual camera that is always there and only counts what it is given: every frame, and the
// frames that are entirely black (what a viewer would see as a dropped picture).
// Queue: the engine queue; the counts may be read from any thread.
class CountingSink : public FrameSink {
public:
    struct Counts {
        std::atomic<long> frames{0};
        std::atomic<long> black{0};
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
        if (entirelyBlack(sample.pixelBuffer()))
            ++counts_.black;
        return true;
    }
    void disconnect() override { connected_ = false; }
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
};

}  // namespace tavorix::fakes
