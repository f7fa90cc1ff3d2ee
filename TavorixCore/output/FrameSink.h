#pragma once

#include <optional>

#include "base/SampleBuffer.h"
#include "output/VirtualCameraTarget.h"

namespace tavorix {

// Where the engine delivers its output frames: a virtual camera device.
// Queue: the engine queue.
class FrameSink {
public:
    virtual ~FrameSink() = default;
    // True when connected afterwards; a connected sink returns true without touching anything.
    virtual bool connect() = 0;
    // Hands one frame over without waiting; false when it was dropped.
    virtual bool send(const SampleBuffer& sample) = 0;
    virtual void disconnect() = 0;
    // The connected device, exactly while connected.
    virtual std::optional<VirtualCameraTarget> target() const = 0;
};

}  // namespace tavorix
