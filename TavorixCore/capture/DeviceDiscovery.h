#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "capture/CaptureDevice.h"

namespace tavorix {

class VideoDeviceLayer;

// Finds the cameras among the video4linux nodes: nodes that capture single-planar video by
// streaming in a format the camera side can read, minus loopback devices and every device whose
// identifier or label is excluded (the virtual cameras this system feeds). A node that refuses
// this user is listed as denied when udev says it captures and it is not virtual.
// Thread safety: any thread; it opens each node briefly and keeps nothing.
class DeviceDiscovery {
public:
    static std::vector<CaptureDevice> devices(VideoDeviceLayer& layer,
                                              const std::set<std::string>& excluded);
    static std::optional<CaptureDevice> find(VideoDeviceLayer& layer,
                                             const std::set<std::string>& excluded,
                                             const std::string& uid);

    // The driver name v4l2loopback gives its devices.
    static constexpr const char* loopbackDriver = "v4l2 loopback";
};

}  // namespace tavorix
