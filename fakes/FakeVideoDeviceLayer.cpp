#include "fakes/FakeVideoDeviceLayer.h"

#include <sys/mman.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

extern "C" {
#include <libswscale/swscale.h>
}

namespace tavorix::fakes {

namespace {

constexpr uint32_t maxBuffers = 8;
constexpr std::size_t pageSize = 4096;
constexpr int64_t firstTimestampNs = 1'000'000'000;

void copyText(uint8_t* field, std::size_t size, const std::string& text) {
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(size - 1, text.size()));
}

int failWith(int error) {
    errno = error;
    return -1;
}

std::vector<uint32_t> pixelFormatsOf(const FakeVideoDeviceLayer::Camera& camera) {
    std::vector<uint32_t> result;
    for (const auto& mode : camera.modes) {
        if (std::find(result.begin(), result.end(), mode.pixelFormat) == result.end()) {
            result.push_back(mode.pixelFormat);
        }
    }
    return result;
}

v4l2_fract firstInterval(const FakeVideoDeviceLayer::Mode& mode) {
    const auto intervals = mode.frameIntervals();
    return intervals.empty() ? v4l2_fract{0, 0} : intervals.front();
}

}  // namespace

bool FakeVideoDeviceLayer::Mode::holds(int w, int h) const {
    if (sizes == V4L2_FRMSIZE_TYPE_DISCRETE)
        return w == width && h == height;
    const int stepW = sizes == V4L2_FRMSIZE_TYPE_CONTINUOUS ? 1 : std::max(stepWidth, 1);
    const int stepH = sizes == V4L2_FRMSIZE_TYPE_CONTINUOUS ? 1 : std::max(stepHeight, 1);
    return w >= minWidth && w <= width && h >= minHeight && h <= height &&
           (w - minWidth) % stepW == 0 && (h - minHeight) % stepH == 0;
}

std::vector<v4l2_fract> FakeVideoDeviceLayer::Mode::frameIntervals() const {
    if (!intervals.empty())
        return intervals;
    std::vector<v4l2_fract> result;
    for (uint32_t rate : rates)
        result.push_back({1, rate});
    return result;
}

FakeVideoDeviceLayer::~FakeVideoDeviceLayer() = default;

void FakeVideoDeviceLayer::plug(Camera camera) {
    MutexLock lock(mutex_);
    auto device = std::make_shared<Device>();
    device->camera = std::move(camera);
    if (!device->camera.modes.empty()) {
        const Mode& first = device->camera.modes.front();
        setFormat(*device, first, first.width, first.height, firstInterval(first));
    }
    const std::string path = device->camera.path;
    devices_[path] = std::move(device);
    announce(Change::added, path);
}

void FakeVideoDeviceLayer::unplug(const std::string& path) {
    MutexLock lock(mutex_);
    auto found = devices_.find(path);
    if (found == devices_.end())
        return;
    found->second->present = false;
    found->second->streaming = false;
    devices_.erase(found);
    announce(Change::removed, path);
}

void FakeVideoDeviceLayer::announce(Change change, const std::string& path) {
    for (auto& [fd, file] : files_) {
        if (!file.device && !file.broken)
            file.events.push_back({change, path});
    }
    changed_.notifyAll();
}

bool FakeVideoDeviceLayer::deliver(const std::string& path, const std::vector<uint8_t>& payload,
                                   uint32_t flags) {
    MutexLock lock(mutex_);
    auto found = devices_.find(path);
    if (found == devices_.end())
        return false;
    Device& device = *found->second;
    if (!device.streaming || device.broken || device.queued.empty())
        return false;
    const uint32_t index = device.queued.front();
    device.queued.pop_front();
    Buffer& buffer = device.buffers[index];
    const std::size_t size = std::min(payload.size(), buffer.memory.size());
    std::copy_n(payload.begin(), size, buffer.memory.begin());
    buffer.bytesUsed = uint32_t(size);
    buffer.flags = flags;
    buffer.sequence = device.frames;
    const double interval = device.format.frameRate() > 0 ? 1.0 / device.format.frameRate() : 0;
    const int64_t ns = firstTimestampNs + int64_t(device.frames * interval * 1e9 + 0.5);
    buffer.timestamp = {time_t(ns / 1'000'000'000), suseconds_t((ns % 1'000'000'000) / 1000)};
    buffer.state = Buffer::State::filled;
    device.filled.push_back(index);
    ++device.frames;
    changed_.notifyAll();
    return true;
}

void FakeVideoDeviceLayer::breakStream(const std::string& path) {
    MutexLock lock(mutex_);
    auto found = devices_.find(path);
    if (found == devices_.end())
        return;
    found->second->broken = true;
    changed_.notifyAll();
}

void FakeVideoDeviceLayer::breakMonitors() {
    MutexLock lock(mutex_);
    for (auto& [fd, file] : files_) {
        if (!file.device) {
            file.broken = true;
            file.events.clear();
        }
    }
    changed_.notifyAll();
}

int FakeVideoDeviceLayer::streamStarts(const std::string& path) const {
    MutexLock lock(mutex_);
    auto found = devices_.find(path);
    return found == devices_.end() ? 0 : found->second->streamStarts;
}

void FakeVideoDeviceLayer::hold(const std::string& path, bool on) {
    MutexLock lock(mutex_);
    auto found = devices_.find(path);
    if (found == devices_.end())
        return;
    found->second->held = on;
    changed_.notifyAll();
}

bool FakeVideoDeviceLayer::waitUntilTaken(const std::string& path, int timeoutMs) {
    MutexLock lock(mutex_);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        auto found = devices_.find(path);
        if (found == devices_.end() || !found->second->streaming)
            return true;
        const Device& device = *found->second;
        if (std::all_of(device.buffers.begin(), device.buffers.end(),
                        [](const Buffer& b) { return b.state == Buffer::State::queued; }))
            return true;
        if (changed_.waitUntil(mutex_, deadline) == std::cv_status::timeout)
            return false;
    }
}

bool FakeVideoDeviceLayer::isStreaming(const std::string& path) const {
    MutexLock lock(mutex_);
    auto found = devices_.find(path);
    return found != devices_.end() && found->second->streaming;
}

std::optional<CaptureFormat> FakeVideoDeviceLayer::format(const std::string& path) const {
    MutexLock lock(mutex_);
    auto found = devices_.find(path);
    if (found == devices_.end())
        return std::nullopt;
    return found->second->format;
}

int FakeVideoDeviceLayer::opens(const std::string& path) const {
    MutexLock lock(mutex_);
    auto found = devices_.find(path);
    return found == devices_.end() ? 0 : found->second->opens;
}

std::vector<uint8_t> FakeVideoDeviceLayer::encode(const PixelBuffer& picture, uint32_t pixelFormat,
                                                  int quality) {
    const int width = picture.width();
    const int height = picture.height();
    if (pixelFormat == V4L2_PIX_FMT_MJPEG || pixelFormat == V4L2_PIX_FMT_JPEG) {
        tjhandle encoder = tjInitCompress();
        unsigned char* jpeg = nullptr;
        unsigned long size = 0;
        std::vector<uint8_t> result;
        if (tjCompress2(encoder, picture.data(), width, int(picture.bytesPerRow()), height,
                        TJPF_BGRA, &jpeg, &size, TJSAMP_422, quality, 0) == 0) {
            result.assign(jpeg, jpeg + size);
        }
        tjFree(jpeg);
        tjDestroy(encoder);
        return result;
    }
    const bool planar = pixelFormat == V4L2_PIX_FMT_NV12;
    const std::size_t line = planar ? std::size_t(width) : std::size_t(width) * 2;
    const std::size_t luma = line * std::size_t(height);
    std::vector<uint8_t> result(planar ? luma + luma / 2 : luma);
    SwsContext* scaler = sws_getContext(width, height, AV_PIX_FMT_BGRA, width, height,
                                        planar ? AV_PIX_FMT_NV12 : AV_PIX_FMT_YUYV422, SWS_POINT,
                                        nullptr, nullptr, nullptr);
    if (!scaler)
        return {};
    const uint8_t* source[4] = {picture.data(), nullptr, nullptr, nullptr};
    const int sourceStride[4] = {int(picture.bytesPerRow()), 0, 0, 0};
    uint8_t* target[4] = {result.data(), planar ? result.data() + luma : nullptr, nullptr, nullptr};
    const int targetStride[4] = {int(line), planar ? int(line) : 0, 0, 0};
    sws_scale(scaler, source, sourceStride, 0, height, target, targetStride);
    sws_freeContext(scaler);
    return result;
}

std::vector<uint8_t> FakeVideoDeviceLayer::spoil(std::vector<uint8_t> jpeg, JpegFlaw flaw) {
    if (jpeg.size() < 4)
        return jpeg;
    const std::vector<uint8_t> endMarker{0xff, 0xd9};
    jpeg.resize(jpeg.size() - 2);  // without its end marker
    switch (flaw) {
        case JpegFlaw::missingEndMarker:
            break;
        case JpegFlaw::zeroPaddingForEndMarker:
            jpeg.resize(jpeg.size() + 300, 0);
            break;
        case JpegFlaw::oneStrayByteBeforeEndMarker:
            jpeg.push_back(0x5a);
            jpeg.insert(jpeg.end(), endMarker.begin(), endMarker.end());
            break;
        case JpegFlaw::twoStrayBytesBeforeEndMarker:
            jpeg.insert(jpeg.end(), {0x12, 0x34});
            jpeg.insert(jpeg.end(), endMarker.begin(), endMarker.end());
            break;
        case JpegFlaw::cutShort:
            jpeg.resize(jpeg.size() * 3 / 4);
            jpeg.insert(jpeg.end(), endMarker.begin(), endMarker.end());
            break;
    }
    return jpeg;
}

std::vector<VideoDeviceLayer::Node> FakeVideoDeviceLayer::nodes() {
    MutexLock lock(mutex_);
    std::vector<Node> result;
    for (const auto& [path, device] : devices_) {
        const Camera& camera = device->camera;
        Node node{path,
                  {},
                  camera.card,
                  (camera.capabilities & V4L2_CAP_VIDEO_CAPTURE) != 0,
                  camera.isVirtual};
        if (!camera.byId.empty())
            node.links.push_back(camera.byId);
        result.push_back(std::move(node));
    }
    return result;
}

int FakeVideoDeviceLayer::openMonitor() {
    MutexLock lock(mutex_);
    const int fd = nextHandle_++;
    files_[fd] = File{};
    return fd;
}

std::optional<VideoDeviceLayer::Event> FakeVideoDeviceLayer::receiveEvent(int monitor) {
    MutexLock lock(mutex_);
    auto found = files_.find(monitor);
    if (found == files_.end() || found->second.device || found->second.broken ||
        found->second.events.empty()) {
        return std::nullopt;
    }
    Event event = found->second.events.front();
    found->second.events.pop_front();
    return event;
}

int FakeVideoDeviceLayer::open(const std::string& path, int) {
    MutexLock lock(mutex_);
    auto found = devices_.find(path);
    if (found == devices_.end())
        return failWith(ENOENT);
    if (found->second->camera.denied)
        return failWith(EACCES);
    ++found->second->opens;
    const int fd = nextHandle_++;
    files_[fd] = File{found->second, {}};
    return fd;
}

int FakeVideoDeviceLayer::close(int fd) {
    MutexLock lock(mutex_);
    auto found = files_.find(fd);
    if (found == files_.end())
        return failWith(EBADF);
    if (found->second.device && found->second.device->owner == fd)
        release(*found->second.device);
    files_.erase(found);
    changed_.notifyAll();
    return 0;
}

void FakeVideoDeviceLayer::release(Device& device) {
    device.streaming = false;
    device.owner = -1;
    device.queued.clear();
    device.filled.clear();
    const bool mapped = std::any_of(device.buffers.begin(), device.buffers.end(),
                                    [](const Buffer& b) { return b.mappings > 0; });
    // Mapped memory stays until it is unmapped, as with the kernel.
    if (!mapped)
        device.buffers.clear();
}

std::size_t FakeVideoDeviceLayer::offsetOf(const Device& device, uint32_t index) {
    const std::size_t stride = (std::size_t(device.imageSize) + pageSize - 1) / pageSize * pageSize;
    return stride * index;
}

const FakeVideoDeviceLayer::Mode* FakeVideoDeviceLayer::modeFor(const Device& device,
                                                                uint32_t pixelFormat, int width,
                                                                int height) {
    const Mode* sameFormat = nullptr;
    for (const Mode& mode : device.camera.modes) {
        if (mode.pixelFormat != pixelFormat)
            continue;
        if (mode.holds(width, height))
            return &mode;
        if (!sameFormat)
            sameFormat = &mode;
    }
    if (sameFormat)
        return sameFormat;
    return device.camera.modes.empty() ? nullptr : &device.camera.modes.front();
}

void FakeVideoDeviceLayer::setFormat(Device& device, const Mode& mode, int width, int height,
                                     v4l2_fract interval) {
    device.format = {mode.pixelFormat, width, height, interval.numerator, interval.denominator};
    const auto w = uint32_t(width);
    const auto h = uint32_t(height);
    switch (mode.pixelFormat) {
        case V4L2_PIX_FMT_YUYV:
            device.bytesPerLine = w * 2;
            device.imageSize = w * 2 * h;
            break;
        case V4L2_PIX_FMT_NV12:
            device.bytesPerLine = w;
            device.imageSize = w * h * 3 / 2;
            break;
        default:
            device.bytesPerLine = 0;
            device.imageSize = w * h * 2;
    }
}

int FakeVideoDeviceLayer::ioctl(int fd, unsigned long request, void* argument) {
    MutexLock lock(mutex_);
    auto found = files_.find(fd);
    if (found == files_.end() || !found->second.device)
        return failWith(EBADF);
    if (!found->second.device->present)
        return failWith(ENODEV);
    const int result = handle(found->second, request, argument, fd);
    changed_.notifyAll();
    return result;
}

int FakeVideoDeviceLayer::handle(File& file, unsigned long request, void* argument, int fd) {
    using Handler = int (*)(Device&, unsigned long, void*, int);
    static const std::map<unsigned long, Handler> handlers{
        {VIDIOC_QUERYCAP, &FakeVideoDeviceLayer::queryCapability},
        {VIDIOC_ENUM_FMT, &FakeVideoDeviceLayer::enumerateFormat},
        {VIDIOC_ENUM_FRAMESIZES, &FakeVideoDeviceLayer::enumerateFrameSize},
        {VIDIOC_ENUM_FRAMEINTERVALS, &FakeVideoDeviceLayer::enumerateFrameInterval},
        {VIDIOC_G_FMT, &FakeVideoDeviceLayer::formatRequest},
        {VIDIOC_S_FMT, &FakeVideoDeviceLayer::formatRequest},
        {VIDIOC_G_PARM, &FakeVideoDeviceLayer::parameterRequest},
        {VIDIOC_S_PARM, &FakeVideoDeviceLayer::parameterRequest},
        {VIDIOC_REQBUFS, &FakeVideoDeviceLayer::requestBuffers},
        {VIDIOC_QUERYBUF, &FakeVideoDeviceLayer::bufferRequest},
        {VIDIOC_QBUF, &FakeVideoDeviceLayer::bufferRequest},
        {VIDIOC_DQBUF, &FakeVideoDeviceLayer::bufferRequest},
        {VIDIOC_STREAMON, &FakeVideoDeviceLayer::streamRequest},
        {VIDIOC_STREAMOFF, &FakeVideoDeviceLayer::streamRequest},
    };
    const auto found = handlers.find(request);
    if (found == handlers.end())
        return failWith(ENOTTY);
    return found->second(*file.device, request, argument, fd);
}

int FakeVideoDeviceLayer::queryCapability(Device& device, unsigned long, void* argument, int) {
    const Camera& camera = device.camera;
    auto* capability = static_cast<v4l2_capability*>(argument);
    *capability = {};
    copyText(capability->driver, sizeof capability->driver, camera.driver);
    copyText(capability->card, sizeof capability->card, camera.card);
    copyText(capability->bus_info, sizeof capability->bus_info, camera.busInfo);
    capability->capabilities = camera.capabilities | V4L2_CAP_DEVICE_CAPS;
    capability->device_caps = camera.capabilities;
    return 0;
}

int FakeVideoDeviceLayer::enumerateFormat(Device& device, unsigned long, void* argument, int) {
    auto* description = static_cast<v4l2_fmtdesc*>(argument);
    const auto formats = pixelFormatsOf(device.camera);
    if (description->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || description->index >= formats.size()) {
        return failWith(EINVAL);
    }
    description->pixelformat = formats[description->index];
    description->flags =
        CaptureFormat{formats[description->index]}.isCompressed() ? V4L2_FMT_FLAG_COMPRESSED : 0;
    return 0;
}

int FakeVideoDeviceLayer::enumerateFrameSize(Device& device, unsigned long, void* argument, int) {
    const Camera& camera = device.camera;
    auto* size = static_cast<v4l2_frmsizeenum*>(argument);
    uint32_t index = 0;
    for (const Mode& mode : camera.modes) {
        if (mode.pixelFormat != size->pixel_format)
            continue;
        if (index++ != size->index)
            continue;
        size->type = mode.sizes;
        if (mode.sizes == V4L2_FRMSIZE_TYPE_DISCRETE) {
            size->discrete = {uint32_t(mode.width), uint32_t(mode.height)};
        } else {
            // A range is the only entry of its format.
            const bool continuous = mode.sizes == V4L2_FRMSIZE_TYPE_CONTINUOUS;
            size->stepwise = {uint32_t(mode.minWidth),
                              uint32_t(mode.width),
                              continuous ? 1u : uint32_t(mode.stepWidth),
                              uint32_t(mode.minHeight),
                              uint32_t(mode.height),
                              continuous ? 1u : uint32_t(mode.stepHeight)};
        }
        return 0;
    }
    return failWith(EINVAL);
}

int FakeVideoDeviceLayer::enumerateFrameInterval(Device& device, unsigned long, void* argument,
                                                 int) {
    const Camera& camera = device.camera;
    auto* interval = static_cast<v4l2_frmivalenum*>(argument);
    for (const Mode& mode : camera.modes) {
        if (mode.pixelFormat != interval->pixel_format ||
            !mode.holds(int(interval->width), int(interval->height))) {
            continue;
        }
        const auto intervals = mode.frameIntervals();
        if (interval->index >= intervals.size())
            return failWith(EINVAL);
        interval->type = V4L2_FRMIVAL_TYPE_DISCRETE;
        interval->discrete = intervals[interval->index];
        return 0;
    }
    return failWith(EINVAL);
}

int FakeVideoDeviceLayer::formatRequest(Device& device, unsigned long request, void* argument,
                                        int fd) {
    auto* format = static_cast<v4l2_format*>(argument);
    if (format->type != V4L2_BUF_TYPE_VIDEO_CAPTURE)
        return failWith(EINVAL);
    if (request == VIDIOC_S_FMT) {
        if (device.owner != -1 && device.owner != fd)
            return failWith(EBUSY);
        if (device.streaming)
            return failWith(EBUSY);
        const int width = int(format->fmt.pix.width);
        const int height = int(format->fmt.pix.height);
        const Mode* mode = modeFor(device, format->fmt.pix.pixelformat, width, height);
        if (!mode)
            return failWith(EINVAL);
        // The nearest the mode holds: the size asked for within a range, else the mode's own.
        const bool fits = mode->holds(width, height);
        setFormat(device, *mode, fits ? width : mode->width, fits ? height : mode->height,
                  firstInterval(*mode));
    }
    format->fmt.pix.width = uint32_t(device.format.width);
    format->fmt.pix.height = uint32_t(device.format.height);
    format->fmt.pix.pixelformat = device.format.pixelFormat;
    format->fmt.pix.field = V4L2_FIELD_NONE;
    format->fmt.pix.bytesperline = device.bytesPerLine;
    format->fmt.pix.sizeimage = device.imageSize;
    return 0;
}

int FakeVideoDeviceLayer::parameterRequest(Device& device, unsigned long request, void* argument,
                                           int) {
    auto* parameters = static_cast<v4l2_streamparm*>(argument);
    if (parameters->type != V4L2_BUF_TYPE_VIDEO_CAPTURE)
        return failWith(EINVAL);
    if (request == VIDIOC_S_PARM) {
        const auto& wanted = parameters->parm.capture.timeperframe;
        if (wanted.numerator == 0)
            return failWith(EINVAL);
        const double rate = double(wanted.denominator) / wanted.numerator;
        const Mode* mode =
            modeFor(device, device.format.pixelFormat, device.format.width, device.format.height);
        const auto intervals = mode ? mode->frameIntervals() : std::vector<v4l2_fract>{};
        if (intervals.empty())
            return failWith(EINVAL);
        // UVC picks the offered interval nearest to the one asked for.
        auto distance = [rate](const v4l2_fract& f) {
            return std::abs(double(f.denominator) / f.numerator - rate);
        };
        const v4l2_fract nearest = *std::min_element(
            intervals.begin(), intervals.end(),
            [&](const v4l2_fract& a, const v4l2_fract& b) { return distance(a) < distance(b); });
        device.format.intervalNumerator = nearest.numerator;
        device.format.intervalDenominator = nearest.denominator;
    }
    parameters->parm.capture = {};
    parameters->parm.capture.capability = V4L2_CAP_TIMEPERFRAME;
    parameters->parm.capture.timeperframe = {device.format.intervalNumerator,
                                             device.format.intervalDenominator};
    return 0;
}

int FakeVideoDeviceLayer::requestBuffers(Device& device, unsigned long, void* argument, int fd) {
    auto* request = static_cast<v4l2_requestbuffers*>(argument);
    if (request->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || request->memory != V4L2_MEMORY_MMAP) {
        return failWith(EINVAL);
    }
    if (device.owner != -1 && device.owner != fd)
        return failWith(EBUSY);
    const bool mapped = std::any_of(device.buffers.begin(), device.buffers.end(),
                                    [](const Buffer& b) { return b.mappings > 0; });
    if (mapped || device.streaming)
        return failWith(EBUSY);
    device.buffers.clear();
    device.queued.clear();
    device.filled.clear();
    if (request->count == 0) {
        device.owner = -1;
        return 0;
    }
    request->count = std::min(request->count, maxBuffers);
    device.buffers.resize(request->count);
    for (Buffer& buffer : device.buffers)
        buffer.memory.assign(device.imageSize, 0);
    device.owner = fd;
    return 0;
}

int FakeVideoDeviceLayer::bufferRequest(Device& device, unsigned long request, void* argument,
                                        int fd) {
    auto* buffer = static_cast<v4l2_buffer*>(argument);
    if (buffer->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || buffer->memory != V4L2_MEMORY_MMAP ||
        device.owner != fd) {
        return failWith(EINVAL);
    }
    if (request == VIDIOC_DQBUF) {
        if (device.broken)
            return failWith(EIO);
        if (device.held || device.filled.empty())
            return failWith(EAGAIN);
        buffer->index = device.filled.front();
        device.filled.pop_front();
    }
    if (buffer->index >= device.buffers.size())
        return failWith(EINVAL);
    Buffer& slot = device.buffers[buffer->index];
    if (request == VIDIOC_QBUF) {
        if (slot.state != Buffer::State::withReader)
            return failWith(EINVAL);
        slot.state = Buffer::State::queued;
        slot.flags = 0;
        device.queued.push_back(buffer->index);
    } else if (request == VIDIOC_DQBUF) {
        slot.state = Buffer::State::withReader;
    }
    buffer->length = uint32_t(slot.memory.size());
    buffer->m.offset = uint32_t(offsetOf(device, buffer->index));
    buffer->bytesused = slot.bytesUsed;
    buffer->sequence = slot.sequence;
    buffer->timestamp = slot.timestamp;
    buffer->flags = V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC | slot.flags;
    if (slot.state == Buffer::State::queued)
        buffer->flags |= V4L2_BUF_FLAG_QUEUED;
    return 0;
}

int FakeVideoDeviceLayer::streamRequest(Device& device, unsigned long request, void* argument,
                                        int fd) {
    if (*static_cast<int*>(argument) != V4L2_BUF_TYPE_VIDEO_CAPTURE || device.owner != fd) {
        return failWith(EINVAL);
    }
    if (request == VIDIOC_STREAMON) {
        const Camera& camera = device.camera;
        const uint64_t rate = uint64_t(std::max(device.format.frameRate(), 1.0) + 0.5);
        if (camera.usbBandwidth != 0 && !device.format.isCompressed() &&
            uint64_t(device.imageSize) * rate > camera.usbBandwidth) {
            return failWith(ENOSPC);
        }
        device.streaming = true;
        ++device.streamStarts;
        return 0;
    }
    device.streaming = false;
    device.broken = false;
    device.queued.clear();
    device.filled.clear();
    for (Buffer& buffer : device.buffers)
        buffer.state = Buffer::State::withReader;
    return 0;
}

void* FakeVideoDeviceLayer::mmap(std::size_t length, int fd, off_t offset) {
    MutexLock lock(mutex_);
    auto found = files_.find(fd);
    if (found == files_.end() || !found->second.device) {
        errno = EBADF;
        return MAP_FAILED;
    }
    auto device = found->second.device;
    if (!device->present) {
        errno = ENODEV;
        return MAP_FAILED;
    }
    for (uint32_t index = 0; index < device->buffers.size(); ++index) {
        Buffer& buffer = device->buffers[index];
        if (offsetOf(*device, index) != std::size_t(offset) || length > buffer.memory.size()) {
            continue;
        }
        ++buffer.mappings;
        mappings_[buffer.memory.data()] = {device, index};
        return buffer.memory.data();
    }
    errno = EINVAL;
    return MAP_FAILED;
}

int FakeVideoDeviceLayer::munmap(void* address, std::size_t) {
    MutexLock lock(mutex_);
    auto found = mappings_.find(address);
    if (found == mappings_.end())
        return failWith(EINVAL);
    Device& device = *found->second.device;
    if (found->second.index < device.buffers.size()) {
        --device.buffers[found->second.index].mappings;
        if (device.owner == -1)
            release(device);
    }
    mappings_.erase(found);
    return 0;
}

short FakeVideoDeviceLayer::readiness(int fd) const {
    auto found = files_.find(fd);
    if (found == files_.end())
        return POLLNVAL;
    const File& file = found->second;
    if (!file.device && file.broken)
        return POLLERR;
    if (!file.device)
        return file.events.empty() ? 0 : POLLIN;
    const Device& device = *file.device;
    if (!device.present)
        return POLLERR | POLLHUP;
    if (!device.streaming || device.owner != fd || device.broken)
        return POLLERR;
    return !device.held && !device.filled.empty() ? POLLIN : 0;
}

int FakeVideoDeviceLayer::poll(pollfd* fds, nfds_t count, int timeoutMs) {
    MutexLock lock(mutex_);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        int ready = 0;
        for (nfds_t i = 0; i < count; ++i) {
            fds[i].revents =
                short(readiness(fds[i].fd) & (fds[i].events | POLLERR | POLLHUP | POLLNVAL));
            if (fds[i].revents)
                ++ready;
        }
        if (ready > 0)
            return ready;
        if (changed_.waitUntil(mutex_, deadline) == std::cv_status::timeout) {
            for (nfds_t i = 0; i < count; ++i)
                fds[i].revents = 0;
            return 0;
        }
    }
}

}  // namespace tavorix::fakes
