#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include "base/Mutex.h"
#include "base/SampleBuffer.h"
#include "output/FrameSink.h"
#include "output/VirtualCameraTarget.h"

namespace tavorix {

// A camera that needs no kernel module: a PipeWire video source node ("tavorix", shown as
// "Tavorix", media role Camera) that browsers, OBS Studio and GStreamer read through PipeWire
// and V4L2-only programs through pw-v4l2. It offers 1920 × 1080 at 30 fps in YUYV, and NV12 or
// I420 when a consumer asks, in memfd buffers it allocates itself, and drives its graph with
// the frames it is sent.
//
// `connect` makes it publish from then on: its own PipeWire thread connects to the session's
// daemon and, whenever the daemon is not there or goes away (a restart, a logout), says so and
// keeps trying again until the daemon answers. `target` is set exactly while the node is
// published. Without any PipeWire it publishes nothing and nothing fails.
//
// `send` never waits for PipeWire: it leaves the frame for the PipeWire thread, which converts
// it into a free buffer and runs the graph once. A frame that finds the one before it still
// waiting takes its place. While a consumer reads, that means no buffer was free (or the thread
// is behind) and `send` says the earlier frame is lost; while none reads, the newest frame
// simply waits for one, as a loopback device keeps its latest picture. (A consumer that stops
// reading without letting go loses more: PipeWire goes on with the graph without it and reuses
// the buffers it was not given; only the frames that found no free buffer are counted here.) Frames
// carry their host-clock time as the buffer's pts and, as its sequence number, the ordinal of the
// `send` that brought them, so gaps show what was lost.
//
// Queue: the engine queue owns it (`connect`, `send`, `disconnect`); `target` and `nodeId` may
// be read anywhere. PipeWire's state lives on its thread loop, under the loop's own lock.
class PipeWireCamera final : public FrameSink {
public:
    // What the node is published as: its node.name and node.description.
    static inline const VirtualCameraTarget node{"tavorix", "Tavorix"};
    static constexpr int framesPerSecond = 30;
    // The name of its PipeWire thread, which converts and hands over every frame.
    static constexpr const char* threadName = "tavorix-pw";

    PipeWireCamera();
    ~PipeWireCamera() override;
    PipeWireCamera(const PipeWireCamera&) = delete;
    PipeWireCamera& operator=(const PipeWireCamera&) = delete;

    bool connect() override;
    bool send(const SampleBuffer& sample) override;
    void disconnect() override;
    std::optional<VirtualCameraTarget> target() const override;

    // The published node's id in the daemon's graph; none while not published.
    std::optional<uint32_t> nodeId() const;

private:
    struct Loop;
    struct Pending {
        SampleBuffer sample;
        uint64_t sequence = 0;
    };

    // On the PipeWire thread: puts the waiting frame into a free buffer, if there is one.
    void deliver();
    // Empties the slot, which must hold a frame.
    Pending takePending();
    bool hasPending();

    std::unique_ptr<Loop> loop_;  // while connected
    uint64_t sequence_ = 0;       // sends so far

    Mutex pendingMutex_;
    std::optional<Pending> pending_ TAVORIX_GUARDED_BY(pendingMutex_);

    std::atomic<bool> published_{false};
    std::atomic<bool> streaming_{false};  // a consumer reads
    std::atomic<uint32_t> nodeId_{0};
};

}  // namespace tavorix
