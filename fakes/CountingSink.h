#pragma once

#include <atomic>

#include "output/FrameSink.h"

namespace tavorix::fakes {

// A virtual camera that only counts the frames it is given.
// Queue: the engine queue.
class CountingSink : public FrameSink {
public:
    explicit CountingSink(std::atomic<long>& frames) : frames_(frames) {}
    bool connect() override {
        connected_ = true;
        return true;
    }
    bool send(const SampleBuffer&) override {
        if (!connected_)
            return false;
        ++frames_;
        return true;
    }
    void disconnect() override { connected_ = false; }
    std::optional<VirtualCameraTarget> target() const override {
        if (!connected_)
            return std::nullopt;
        return VirtualCameraTarget{"counter", "counter"};
    }

private:
    std::atomic<long>& frames_;
    bool connected_ = false;
};

}  // namespace tavorix::fakes
