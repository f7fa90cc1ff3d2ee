#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "base/SampleBuffer.h"
#include "output/FrameSink.h"

namespace tavorix::fakes {

// A virtual camera that records what it is given; it connects as `device` while that exists.
class FakeSink : public FrameSink {
public:
    struct State {
        bool deviceExists = true;
        bool full = false;  // no free buffer: every frame sent is dropped
        VirtualCameraTarget device{"Tavorix", "Tavorix"};
        int connects = 0;
        int disconnects = 0;
        std::vector<SampleBuffer> sent;
        std::optional<VirtualCameraTarget> target;
    };

    explicit FakeSink(std::shared_ptr<State> state) : state_(std::move(state)) {}
    bool connect() override {
        if (state_->target)
            return true;
        ++state_->connects;
        if (state_->deviceExists)
            state_->target = state_->device;
        return state_->target.has_value();
    }
    bool send(const SampleBuffer& sample) override {
        if (!state_->target || state_->full)
            return false;
        state_->sent.push_back(sample);
        return true;
    }
    void disconnect() override {
        if (!state_->target)
            return;
        ++state_->disconnects;
        state_->target.reset();
    }
    std::optional<VirtualCameraTarget> target() const override { return state_->target; }

private:
    std::shared_ptr<State> state_;
};

}  // namespace tavorix::fakes
