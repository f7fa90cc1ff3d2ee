#include "fakes/FakeLoopbackIo.h"

#include <cerrno>
#include <cstring>

namespace tavorix::fakes {
namespace {

constexpr const char* devPrefix = "/dev/";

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

std::vector<std::string> FakeLoopbackIo::list(const std::string& directory) {
    ++calls_;
    std::vector<std::string> names;
    if (directory + "/" != devPrefix)
        return names;
    names = {".", "..", "null", "v4l2loopback"};
    for (const auto& [name, node] : nodes_)
        names.push_back(name);
    return names;
}

int FakeLoopbackIo::open(const std::string& path, int) {
    ++calls_;
    if (path.rfind(devPrefix, 0) != 0)
        return -ENOENT;
    Node* target = node(path.substr(std::strlen(devPrefix)));
    if (target == nullptr)
        return -ENOENT;
    ++target->openFiles;
    files_[nextFd_] = path.substr(std::strlen(devPrefix));
    return nextFd_++;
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
            caps->device_caps = target->deviceCaps;
            caps->capabilities = target->deviceCaps | V4L2_CAP_DEVICE_CAPS;
            return 0;
        }
        case VIDIOC_S_FMT: {
            auto* format = static_cast<v4l2_format*>(argument);
            if (format->type != V4L2_BUF_TYPE_VIDEO_OUTPUT)
                return -EINVAL;
            if (target->formatError != 0)
                return -target->formatError;
            auto& pix = format->fmt.pix;
            pix.bytesperline = pix.width * 2;
            pix.sizeimage = pix.bytesperline * pix.height;
            target->format = pix;
            return 0;
        }
        case VIDIOC_S_PARM: {
            auto* parm = static_cast<v4l2_streamparm*>(argument);
            if (parm->type != V4L2_BUF_TYPE_VIDEO_OUTPUT)
                return -EINVAL;
            target->timePerFrame = parm->parm.output.timeperframe;
            return 0;
        }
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
    const std::size_t taken = target->writeLimit ? std::min(size, *target->writeLimit) : size;
    if (keepsFrames) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        target->lastFrame.assign(bytes, bytes + taken);
    }
    ++target->framesWritten;
    return long(taken);
}

void FakeLoopbackIo::close(int fd) {
    ++calls_;
    const auto file = files_.find(fd);
    if (file == files_.end())
        return;
    if (Node* target = node(file->second))
        --target->openFiles;
    files_.erase(file);
}

}  // namespace tavorix::fakes
