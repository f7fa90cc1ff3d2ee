#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "base/PixelBuffer.h"
#include "vision/PersonSegmentation.h"

namespace tavorix::fakes {

// A segmentation that answers with a fixed mask (or fails) and counts its calls.
class FakeSegmentation : public PersonSegmentation {
public:
    explicit FakeSegmentation(std::shared_ptr<std::atomic<int>> calls,
                              std::optional<PixelBuffer> mask)
        : calls_(std::move(calls)), mask_(std::move(mask)) {}
    std::optional<PixelBuffer> personMask(const PixelBuffer&) override {
        ++*calls_;
        if (onCall)
            onCall();
        return mask_;
    }

    std::function<void()> onCall;  // runs inside each call (to make calls take time)

private:
    std::shared_ptr<std::atomic<int>> calls_;
    std::optional<PixelBuffer> mask_;
};

}  // namespace tavorix::fakes
