#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/OutputSize.h"
#include "output/DeviceIo.h"
#include "output/FrameSink.h"
#include "output/VirtualCameraTarget.h"
#include "output/YuyvConversion.h"

namespace tavorix {

// Feeds the engine's frames to a virtual camera: a v4l2loopback node whose card label is that
// of a known target ("Tavorix" first, then "OBS Virtual Camera"). Connecting opens the node
// non-blocking, sets 1920 × 1080 YUYV (BT.709, limited range) at 30 fps and streams on as the
// node's writer; the node stays open while connected, which is what makes an exclusive-caps
// device show consumers a camera, and disconnecting streams off before closing it. Nodes are
// found through sysfs; only loopback nodes are ever opened.
// `send` converts a frame and writes one whole image; the driver's ring of buffers is the
// bounded queue, so a write that would block or fails drops the frame. A node that has gone
// away disconnects the output, so the engine's next attempt finds another.
//
// Queue: the engine queue owns an output; `available` and `devices` may run anywhere.
class VirtualCameraOutput final : public FrameSink {
public:
    using Target = VirtualCameraTarget;

    // The card labels are the identifiers the device layer reports.
    static inline const Target own{"Tavorix", "Tavorix"};
    static inline const Target obs{"OBS Virtual Camera", "OBS Virtual Camera"};
    static inline const std::set<std::string> knownUIDs{own.uid, obs.uid};

    static constexpr int width = outputWidth;
    static constexpr int height = outputHeight;
    static constexpr int framesPerSecond = 30;

    // A loopback node as its driver describes it.
    struct Device {
        std::string path;       // "/dev/video10"
        int number = 0;         // 10
        std::string label;      // the card label
        bool outputs = false;   // takes frames now (a producer may connect)
        bool captures = false;  // shows consumers a camera now
    };

    // Every loopback node, in node order; nodes of other drivers are left unopened.
    static std::vector<Device> devices(DeviceIo& io);
    // The first known target whose device is present; none while `simulateMissing`. No side
    // effects beyond looking.
    static std::optional<Target> available();
    static std::optional<Target> available(DeviceIo& io, bool simulateMissing);

    // TAVORIX_SIMULATE_NO_CAMERA set to exactly "1", read once on first use.
    static bool simulateMissing();
    static bool simulatesMissing(const char* environmentValue);

    explicit VirtualCameraOutput(std::shared_ptr<DeviceIo> io = nullptr,
                                 bool simulateMissing = VirtualCameraOutput::simulateMissing());
    ~VirtualCameraOutput() override;
    VirtualCameraOutput(const VirtualCameraOutput&) = delete;
    VirtualCameraOutput& operator=(const VirtualCameraOutput&) = delete;

    bool connect() override;
    bool send(const SampleBuffer& sample) override;
    void disconnect() override;
    std::optional<Target> target() const override { return target_; }

    // The connected node's path; empty while disconnected.
    const std::string& devicePath() const { return path_; }
    // Frames `send` did not hand over since the output was made.
    long droppedFrames() const { return dropped_; }

private:
    // Opens and configures the node; the open descriptor, or none.
    std::optional<int> open(const Device& device);

    std::shared_ptr<DeviceIo> io_;
    bool simulateMissing_;
    YuyvConversion::Path conversion_ = YuyvConversion::best();

    std::optional<Target> target_;
    std::string path_;
    int fd_ = -1;
    std::size_t imageStride_ = 0;
    std::vector<uint8_t> image_;  // one YUYV image of the driver's size
    long dropped_ = 0;
};

}  // namespace tavorix
