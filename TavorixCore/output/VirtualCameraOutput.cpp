/*
 * Finds v4l2loopback nodes and writes converted frames to one of them. The search goes through
 * sysfs first and opens a node only when nothing there rules it out; connecting then takes the
 * first node with a known label that accepts the format. Each frame is converted into one reused
 * image and handed over in a single write. A descriptor of 0 or more means connected; path and
 * target are set and cleared with it, and an error that shows the node is lost disconnects at
 * once.
 */
#include "output/VirtualCameraOutput.h"

#include <fcntl.h>
#include <linux/videodev2.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "output/SystemDeviceIo.h"

namespace tavorix {
namespace {

// The driver is spelled differently in its two places: this is its name in the capability answer,
// the next one its name in sysfs.
constexpr const char* loopbackDriver = "v4l2 loopback";
constexpr const char* loopbackModule = "v4l2loopback";
constexpr const char* sysfsClass = "/sys/class/video4linux";

// Without a slash, npos + 1 wraps to 0 and the whole string comes back.
std::string baseName(const std::string& path) {
    return path.substr(path.find_last_of('/') + 1);
}

// "video12" → 12; none for any other name.
std::optional<int> nodeNumber(const std::string& name) {
    constexpr std::string_view prefix = "video";
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) {
        return std::nullopt;
    }
    int number = 0;
    for (std::size_t i = prefix.size(); i < name.size(); ++i) {
        // The bound is tested before the next digit is added, so the number stays at or below
        // 1,000,009 and cannot overflow an int.
        if (name[i] < '0' || name[i] > '9' || number > 100000)
            return std::nullopt;
        number = number * 10 + (name[i] - '0');
    }
    return number;
}

// The driver's arrays need not end in a null byte when full, hence the bounded length.
std::string fixedString(const uint8_t* bytes, std::size_t size) {
    const auto* text = reinterpret_cast<const char*>(bytes);
    return std::string(text, strnlen(text, size));
}

// Errors after which the node will take no more frames: it has gone (module unloaded, node
// removed) or it now refuses this writer.
bool hasGone(long error) {
    switch (error) {
        case ENODEV:
        case ENXIO:
        case EIO:
        case EBADF:
        case EPIPE:
        case ENOENT:
        case EBUSY:
        case EINVAL:
            return true;
        // Other errors, such as EAGAIN, cost just the one frame.
        default:
            return false;
    }
}

}  // namespace

std::vector<VirtualCameraOutput::Device> VirtualCameraOutput::devices(DeviceIo& io) {
    // sysfs names every node and its driver without opening it: a node of real hardware (a
    // camera, whose driver may react to being opened) is never opened here.
    std::vector<std::pair<int, std::string>> nodes;
    for (const auto& name : io.list(sysfsClass)) {
        if (const auto number = nodeNumber(name))
            nodes.emplace_back(*number, name);
    }
    // Sorted by number, so video2 comes before video10; by name it would be the other way round.
    std::sort(nodes.begin(), nodes.end());

    std::vector<Device> found;
    for (const auto& [number, name] : nodes) {
        const std::string entry = std::string(sysfsClass) + "/" + name;
        const std::string driver = io.linkTarget(entry + "/device/driver");
        // A node without a driver link passes here and is judged by its capability answer below.
        if (!driver.empty() && baseName(driver) != loopbackModule)
            continue;
        const auto label = io.readText(entry + "/name");
        if (!label)
            continue;
        const std::string path = "/dev/" + name;
        const int fd = io.open(path, O_RDWR | O_NONBLOCK);
        if (fd < 0)
            continue;
        v4l2_capability caps{};
        const bool answered = io.ioctl(fd, VIDIOC_QUERYCAP, &caps) == 0;
        // Closed before the answer is looked at, so neither outcome leaks the descriptor.
        io.close(fd);
        if (!answered || fixedString(caps.driver, sizeof caps.driver) != loopbackDriver)
            continue;
        // With the flag set, `device_caps` describes this very node, while `capabilities` covers
        // the whole physical device.
        const uint32_t deviceCaps =
            (caps.capabilities & V4L2_CAP_DEVICE_CAPS) ? caps.device_caps : caps.capabilities;
        found.push_back({path, number, fixedString(caps.card, sizeof caps.card),
                         (deviceCaps & V4L2_CAP_VIDEO_OUTPUT) != 0,
                         (deviceCaps & V4L2_CAP_VIDEO_CAPTURE) != 0});
    }
    return found;
}

std::optional<VirtualCameraOutput::Target> VirtualCameraOutput::available() {
    return available(*SystemDeviceIo::shared(), simulateMissing());
}

// Tells only that a node with a known label is present; unlike `connect`, it does not ask whether
// the node takes output now. `own` wins over `obs` when both exist.
std::optional<VirtualCameraOutput::Target> VirtualCameraOutput::available(DeviceIo& io,
                                                                          bool simulateMissing) {
    if (simulateMissing)
        return std::nullopt;
    const auto present = devices(io);
    for (const Target* known : {&own, &obs}) {
        const bool found = std::any_of(present.begin(), present.end(),
                                       [&](const Device& d) { return d.label == known->uid; });
        if (found)
            return *known;
    }
    return std::nullopt;
}

// Only the exact text "1" counts; "true" does not.
bool VirtualCameraOutput::simulatesMissing(const char* environmentValue) {
    return environmentValue != nullptr && std::strcmp(environmentValue, "1") == 0;
}

bool VirtualCameraOutput::simulateMissing() {
    // Read once per process, so a later change of the environment has no effect.
    static const bool flag = simulatesMissing(std::getenv("TAVORIX_SIMULATE_NO_CAMERA"));
    return flag;
}

VirtualCameraOutput::VirtualCameraOutput(std::shared_ptr<DeviceIo> io, bool simulateMissing)
    : io_(io ? std::move(io) : SystemDeviceIo::shared()), simulateMissing_(simulateMissing) {}

VirtualCameraOutput::~VirtualCameraOutput() {
    disconnect();
}

// The labels form the outer loop, so an `own` node at video9 is tried before an `obs` node at
// video2. A node that refuses falls through to the next candidate.
bool VirtualCameraOutput::connect() {
    if (fd_ >= 0)
        return true;
    if (simulateMissing_)
        return false;
    const auto present = devices(*io_);
    for (const Target* known : {&own, &obs}) {
        for (const Device& device : present) {
            if (device.label != known->uid || !device.outputs)
                continue;
            if (const auto fd = open(device)) {
                fd_ = *fd;
                path_ = device.path;
                target_ = *known;
                return true;
            }
        }
    }
    return false;
}

// The descriptor passes to the caller on success and is closed on each failure after the open.
// Sets `imageStride_` and `image_` for `send`.
std::optional<int> VirtualCameraOutput::open(const Device& device) {
    const int fd = io_->open(device.path, O_RDWR | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;

    v4l2_format format{};
    format.type = V4L2_BUF_TYPE_VIDEO_OUTPUT;
    auto& pix = format.fmt.pix;
    pix.width = width;
    pix.height = height;
    pix.pixelformat = V4L2_PIX_FMT_YUYV;
    pix.field = V4L2_FIELD_NONE;
    pix.bytesperline = width * 2;
    pix.sizeimage = width * 2 * height;
    pix.colorspace = V4L2_COLORSPACE_REC709;
    pix.ycbcr_enc = V4L2_YCBCR_ENC_709;
    pix.quantization = V4L2_QUANTIZATION_LIM_RANGE;
    pix.xfer_func = V4L2_XFER_FUNC_709;
    // The driver may accept the call yet change the values, so they are read back. A longer row is
    // fine: at a width of 1920 the minimum is 3840 bytes, and the conversion is given the actual
    // stride.
    const bool formatTaken =
        io_->ioctl(fd, VIDIOC_S_FMT, &format) == 0 && pix.width == unsigned(width) &&
        pix.height == unsigned(height) && pix.pixelformat == V4L2_PIX_FMT_YUYV &&
        pix.bytesperline >= unsigned(width * 2) && pix.sizeimage >= pix.bytesperline * pix.height;

    v4l2_streamparm parm{};
    parm.type = V4L2_BUF_TYPE_VIDEO_OUTPUT;
    parm.parm.output.timeperframe = {1, framesPerSecond};
    if (!formatTaken || io_->ioctl(fd, VIDIOC_S_PARM, &parm) != 0) {
        io_->close(fd);
        return std::nullopt;
    }
    // Streaming on marks this file as the node's writer (0.12), so that closing it offers the
    // node to the next producer; a driver that streams only with its own buffers (0.13) needs
    // no mark and answers EINVAL.
    int type = V4L2_BUF_TYPE_VIDEO_OUTPUT;
    const int streamed = io_->ioctl(fd, VIDIOC_STREAMON, &type);
    if (streamed != 0 && streamed != -EINVAL) {
        io_->close(fd);
        return std::nullopt;
    }
    // One image is bytesperline × height: the driver's sizeimage may be its page-aligned
    // buffer (0.12), and a longer write would hand consumers a too-long frame.
    imageStride_ = pix.bytesperline;
    image_.assign(std::size_t(pix.bytesperline) * pix.height, 0);
    return fd;
}

bool VirtualCameraOutput::send(const SampleBuffer& sample) {
    if (fd_ < 0)
        return false;
    const PixelBuffer& pixels = sample.pixelBuffer();
    // A frame of the wrong shape counts as dropped; one sent while disconnected does not.
    if (!pixels || pixels.format() != PixelBuffer::Format::BGRA8 || pixels.width() != width ||
        pixels.height() != height) {
        ++dropped_;
        return false;
    }
    YuyvConversion::convert(pixels.data(), pixels.bytesPerRow(), image_.data(), imageStride_, width,
                            height, conversion_);
    const long written = io_->write(fd_, image_.data(), image_.size());
    // One write is one image, so a short write counts as a drop and the rest is not sent
    // afterwards.
    if (written == long(image_.size()))
        return true;
    ++dropped_;
    // After this the next `connect` searches the nodes anew; with a passing error the node stays
    // open for the next frame.
    if (written < 0 && hasGone(-written))
        disconnect();
    return false;
}

// Stops streaming before closing and ignores the result, as the node may be gone already. A second
// call returns at once, so the destructor may follow an explicit disconnect.
void VirtualCameraOutput::disconnect() {
    if (fd_ < 0)
        return;
    int type = V4L2_BUF_TYPE_VIDEO_OUTPUT;
    io_->ioctl(fd_, VIDIOC_STREAMOFF, &type);
    io_->close(fd_);
    fd_ = -1;
    path_.clear();
    target_.reset();
}

}  // namespace tavorix
