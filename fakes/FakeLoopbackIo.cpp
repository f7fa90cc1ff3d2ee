#include "fakes/FakeLoopbackIo.h"

#include <cerrno>
#include <cstring>

namespace tavorix::fakes {
namespace {

constexpr const char* devPrefix = "/dev/";
constexpr const char* sysfsPrefix = "/sys/class/video4linux/";
constexpr std::size_t pageSize = 4096;

std::size_t pageAligned(std::size_t size) {
    return (size + pageSize - 1) / pageSize * pageSize;
}

}  // namespace

FakeLoopbackIo::Node& FakeLoopbackIo::add(const std::string& name, const std::string& card) {
    Node& node = nodes_[name];
    node.card = card;
    return node;
}

void FakeLoopbackIo::remove(const std::string& name) {
    nodes_.erase(name);
}

FakeLoopbackIo::Node* FakeLoopbackIo::node(const std::string& name) {
    const auto found = nodes_.find(name);
    return found == nodes_.end() ? nullptr : &found->second;
}

FakeLoopbackIo::Node* FakeLoopbackIo::nodeOf(int fd) {
    const auto file = files_.find(fd);
    return file == files_.end() ? nullptr : node(file->second);
}

FakeLoopbackIo::Node* FakeLoopbackIo::sysfsNode(const std::string& path, std::string& rest) {
    if (path.rfind(sysfsPrefix, 0) != 0)
        return nullptr;
    const std::string tail = path.substr(std::strlen(sysfsPrefix));
    const auto slash = tail.find('/');
    if (slash == std::string::npos)
        return nullptr;
    rest = tail.substr(slash + 1);
    return node(tail.substr(0, slash));
}

std::vector<std::string> FakeLoopbackIo::list(const std::string& directory) {
    ++calls_;
    std::vector<std::string> names;
    if (directory + "/" == devPrefix) {
        names = {".", "..", "null", "v4l2loopback"};
    } else if (directory + "/" == sysfsPrefix) {
        names = {".", ".."};
    } else {
        return names;
    }
    for (const auto& [name, node] : nodes_)
        names.push_back(name);
    return names;
}

std::optional<std::string> FakeLoopbackIo::readText(const std::string& path) {
    ++calls_;
    std::string rest;
    const Node* target = sysfsNode(path, rest);
    // The "name" attribute is the card label, with the kernel's newline.
    if (target == nullptr || rest != "name")
        return std::nullopt;
    return target->card + "\n";
}

std::string FakeLoopbackIo::linkTarget(const std::string& path) {
    ++calls_;
    std::string rest;
    const Node* target = sysfsNode(path, rest);
    // Loopback nodes are registered without a parent device (0.12.7 and 0.13): no link.
    if (target == nullptr || rest != "device/driver" || target->sysfsDriver.empty())
        return {};
    return "/sys/bus/usb/drivers/" + target->sysfsDriver;
}

int FakeLoopbackIo::open(const std::string& path, int) {
    ++calls_;
    if (path.rfind(devPrefix, 0) != 0)
        return -ENOENT;
    Node* target = node(path.substr(std::strlen(devPrefix)));
    if (target == nullptr)
        return -ENOENT;
    ++target->openFiles;
    ++target->opens;
    files_[nextFd_] = path.substr(std::strlen(devPrefix));
    return nextFd_++;
}

uint32_t FakeLoopbackIo::capabilitiesOf(const Node& node) {
    if (node.deviceCaps)
        return *node.deviceCaps;
    // 0.12.7 vidioc_querycap: both sides without exclusive caps, else capture once a producer
    // has written or streamed, output while no writer holds the node.
    uint32_t caps = V4L2_CAP_STREAMING | V4L2_CAP_READWRITE;
    if (!node.exclusiveCaps || node.readyForCapture)
        caps |= V4L2_CAP_VIDEO_CAPTURE;
    if (!node.exclusiveCaps || node.readyForOutput)
        caps |= V4L2_CAP_VIDEO_OUTPUT;
    return caps;
}

int FakeLoopbackIo::setFormat(Node& node, v4l2_format& format) {
    if (format.type != V4L2_BUF_TYPE_VIDEO_OUTPUT)
        return -EINVAL;
    if (node.formatError != 0)
        return -node.formatError;
    // The V4L2 core (check_fmt) takes a format only for a node whose device caps name a video
    // side: 0.12.7 leaves an exclusive-caps node without either once a producer that only
    // wrote has closed it, and then nothing can set a format until the module is reloaded.
    if (!(capabilitiesOf(node) & (V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_VIDEO_OUTPUT)))
        return -EINVAL;
    node.format = format.fmt.pix;
    auto& pix = format.fmt.pix;
    if (node.readyForCapture) {
        // 0.12.7 vidioc_try_fmt_out: a format in use stays; the producer is told it.
        return 0;
    }
    // 0.12.7 pix_format_set_size for packed formats; the driver answers sRGB whatever it was
    // told.
    pix.bytesperline = pix.width * 2;
    pix.sizeimage = pix.bytesperline * pix.height;
    pix.colorspace = V4L2_COLORSPACE_SRGB;
    node.bufferSize = pageAligned(pix.sizeimage);
    // 0.12.7 vidioc_s_fmt_out answers with its page-aligned buffer size (4 149 248 for
    // 1920 × 1080 YUYV); 0.13 answers with the image size itself.
    if (node.version == Driver::v0_12_7)
        pix.sizeimage = uint32_t(node.bufferSize);
    return 0;
}

int FakeLoopbackIo::stream(Node& node, int fd, unsigned long request, void* argument) {
    if (*static_cast<int*>(argument) != V4L2_BUF_TYPE_VIDEO_OUTPUT)
        return -EINVAL;
    // 0.13 ties streaming to buffers asked for with VIDIOC_REQBUFS; a producer that only
    // writes has none, and both calls answer EINVAL.
    if (node.version == Driver::v0_13)
        return -EINVAL;
    if (request == VIDIOC_STREAMON) {
        // 0.12.7 vidioc_streamon: the opener becomes the WRITER.
        node.writers.insert(fd);
        node.readyForOutput = false;
        node.readyForCapture = true;
        node.streaming = true;
    } else {
        // 0.12.7 vidioc_streamoff does nothing but succeed.
        node.streaming = false;
    }
    return 0;
}

int FakeLoopbackIo::ioctl(int fd, unsigned long request, void* argument) {
    ++calls_;
    if (!files_.count(fd))
        return -EBADF;
    Node* target = nodeOf(fd);
    if (target == nullptr)
        return -ENODEV;
    switch (request) {
        case VIDIOC_QUERYCAP: {
            auto* caps = static_cast<v4l2_capability*>(argument);
            std::memset(caps, 0, sizeof *caps);
            std::strncpy(reinterpret_cast<char*>(caps->driver), target->driver.c_str(),
                         sizeof caps->driver - 1);
            std::strncpy(reinterpret_cast<char*>(caps->card), target->card.c_str(),
                         sizeof caps->card - 1);
            caps->device_caps = capabilitiesOf(*target);
            caps->capabilities = caps->device_caps | V4L2_CAP_DEVICE_CAPS;
            return 0;
        }
        case VIDIOC_S_FMT:
            return setFormat(*target, *static_cast<v4l2_format*>(argument));
        case VIDIOC_S_PARM: {
            auto* parm = static_cast<v4l2_streamparm*>(argument);
            if (parm->type != V4L2_BUF_TYPE_VIDEO_OUTPUT)
                return -EINVAL;
            target->timePerFrame = parm->parm.output.timeperframe;
            return 0;
        }
        case VIDIOC_STREAMON:
        case VIDIOC_STREAMOFF:
            return stream(*target, fd, request, argument);
        default:
            return -ENOTTY;
    }
}

long FakeLoopbackIo::write(int fd, const void* data, std::size_t size) {
    ++calls_;
    if (!files_.count(fd))
        return -EBADF;
    Node* target = nodeOf(fd);
    if (target == nullptr)
        return -ENODEV;
    if (target->writeError != 0)
        return -target->writeError;
    // 0.12.7 v4l2_loopback_write: the node now shows its capture side, and no longer its
    // output side, but the opener is not marked WRITER; 0.13 marks a writing opener too.
    target->readyForOutput = false;
    target->readyForCapture = true;
    if (target->version == Driver::v0_13)
        target->writers.insert(fd);
    if (target->bufferSize == 0)
        target->bufferSize = pageAligned(size);
    // The driver takes at most one buffer and hands consumers what it took as bytesused.
    std::size_t taken = std::min(size, target->bufferSize);
    if (target->writeLimit)
        taken = std::min(taken, *target->writeLimit);
    if (keepsFrames) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        target->lastFrame.assign(bytes, bytes + taken);
    }
    target->lastBytesUsed = taken;
    ++target->framesWritten;
    return long(taken);
}

void FakeLoopbackIo::close(int fd) {
    ++calls_;
    const auto file = files_.find(fd);
    if (file == files_.end())
        return;
    if (Node* target = node(file->second)) {
        --target->openFiles;
        // 0.12.7 v4l2_loopback_close: only a WRITER's close offers the output side again;
        // the last close frees the buffers and the capture side (unless keep_format).
        if (target->writers.erase(fd) > 0) {
            target->readyForOutput = true;
            target->streaming = false;
        }
        if (target->openFiles == 0 && !target->keepFormat) {
            target->readyForCapture = false;
            target->bufferSize = 0;
        }
    }
    files_.erase(file);
}

}  // namespace tavorix::fakes
