#include "capture/DeviceDiscovery.h"

#include <fcntl.h>
#include <linux/videodev2.h>

#include <cerrno>
#include <cstring>

#include "capture/VideoDeviceLayer.h"

namespace tavorix {

namespace {

constexpr const char* byIdFolder = "/dev/v4l/by-id/";

std::string text(const uint8_t* field, std::size_t size) {
    const auto* begin = reinterpret_cast<const char*>(field);
    return std::string(begin, strnlen(begin, size));
}

std::optional<std::string> byIdLink(const VideoDeviceLayer::Node& node) {
    for (const std::string& link : node.links) {
        if (link.rfind(byIdFolder, 0) == 0)
            return link;
    }
    return std::nullopt;
}

bool isExcluded(const std::set<std::string>& excluded, const std::string& uid,
                const std::string& name) {
    return excluded.count(uid) > 0 || excluded.count(name) > 0;
}

std::optional<CaptureDevice> examine(VideoDeviceLayer& layer, const VideoDeviceLayer::Node& node,
                                     const std::set<std::string>& excluded) {
    const int fd = layer.open(node.path, O_RDWR | O_NONBLOCK);
    if (fd < 0) {
        const bool denied = errno == EACCES || errno == EPERM;
        if (!denied || !node.capture || node.isVirtual)
            return std::nullopt;
        CaptureDevice device{byIdLink(node).value_or(node.path), node.label, node.path,
                             std::nullopt, true};
        if (isExcluded(excluded, device.uid, device.name))
            return std::nullopt;
        return device;
    }
    std::optional<CaptureDevice> result;
    v4l2_capability capability{};
    if (layer.ioctl(fd, VIDIOC_QUERYCAP, &capability) == 0) {
        const uint32_t caps = (capability.capabilities & V4L2_CAP_DEVICE_CAPS)
                                  ? capability.device_caps
                                  : capability.capabilities;
        const bool captures = (caps & V4L2_CAP_VIDEO_CAPTURE) && (caps & V4L2_CAP_STREAMING);
        const std::string driver = text(capability.driver, sizeof capability.driver);
        if (captures && driver != DeviceDiscovery::loopbackDriver) {
            const std::string busInfo = text(capability.bus_info, sizeof capability.bus_info);
            CaptureDevice device{byIdLink(node).value_or(busInfo.empty() ? node.path : busInfo),
                                 text(capability.card, sizeof capability.card), node.path,
                                 CaptureFormat::choose(CaptureFormat::offered(layer, fd)), false};
            if (device.format && !isExcluded(excluded, device.uid, device.name))
                result = device;
        }
    }
    layer.close(fd);
    return result;
}

}  // namespace

std::vector<CaptureDevice> DeviceDiscovery::devices(VideoDeviceLayer& layer,
                                                    const std::set<std::string>& excluded) {
    std::vector<CaptureDevice> result;
    for (const VideoDeviceLayer::Node& node : layer.nodes()) {
        if (auto device = examine(layer, node, excluded))
            result.push_back(*device);
    }
    return result;
}

std::optional<CaptureDevice> DeviceDiscovery::find(VideoDeviceLayer& layer,
                                                   const std::set<std::string>& excluded,
                                                   const std::string& uid) {
    for (const CaptureDevice& device : devices(layer, excluded)) {
        if (device.uid == uid)
            return device;
    }
    return std::nullopt;
}

}  // namespace tavorix
