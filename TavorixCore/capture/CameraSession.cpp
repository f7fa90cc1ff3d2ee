#include "capture/CameraSession.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "base/MediaClock.h"
#include "base/Mutex.h"

namespace tavorix {

namespace {

constexpr uint32_t bufferCount = 4;
constexpr int pollTimeoutMs = 100;

bool isGoneError(int error) {
    return error == ENODEV || error == ENXIO;
}

}  // namespace

// The one frame waiting for the delivery queue. Shared with the work items it posts, so that an
// item still queued after the session is gone finds the box closed and does nothing.
class CameraSession::Mailbox : public std::enable_shared_from_this<Mailbox> {
public:
    Mailbox(SerialQueue& queue, FrameHandler handler, std::atomic<uint64_t>& late)
        : queue_(queue), handler_(std::move(handler)), late_(late) {}

    // Capture thread.
    void put(PixelBuffer buffer, MediaTime time) {
        bool post = false;
        {
            MutexLock lock(mutex_);
            if (!open_)
                return;
            if (frame_) {
                ++late_;
            } else {
                post = true;
            }
            frame_ = {std::move(buffer), time};
        }
        if (post)
            queue_.post([box = shared_from_this()] { box->hand(); });
    }

    // Delivery queue.
    void close() {
        MutexLock lock(mutex_);
        open_ = false;
        frame_.reset();
    }

private:
    void hand() {
        std::optional<std::pair<PixelBuffer, MediaTime>> frame;
        {
            MutexLock lock(mutex_);
            if (!open_)
                return;
            frame.swap(frame_);
        }
        if (frame)
            handler_(frame->first, frame->second);
    }

    SerialQueue& queue_;
    const FrameHandler handler_;
    std::atomic<uint64_t>& late_;
    Mutex mutex_;
    bool open_ TAVORIX_GUARDED_BY(mutex_) = true;
    std::optional<std::pair<PixelBuffer, MediaTime>> frame_ TAVORIX_GUARDED_BY(mutex_);
};

Result<std::unique_ptr<CameraSession>, CameraError> CameraSession::open(
    std::shared_ptr<VideoDeviceLayer> layer, const CaptureDevice& device,
    const std::optional<CaptureFormat>& wanted) {
    const int fd = layer->open(device.path, O_RDWR | O_NONBLOCK);
    if (fd < 0)
        return CameraError::fromErrno(errno);
    auto fail = [&](CameraError error) {
        layer->close(fd);
        return error;
    };

    v4l2_capability capability{};
    if (layer->ioctl(fd, VIDIOC_QUERYCAP, &capability) != 0) {
        return fail(CameraError::fromErrno(errno));
    }
    const uint32_t caps = (capability.capabilities & V4L2_CAP_DEVICE_CAPS)
                              ? capability.device_caps
                              : capability.capabilities;
    if (!(caps & V4L2_CAP_VIDEO_CAPTURE) || !(caps & V4L2_CAP_STREAMING)) {
        return fail({CameraError::Kind::unsupported, "az eszköz nem ad videóképet"});
    }
    auto offered = CaptureFormat::offered(*layer, fd);
    const bool wantedOffered =
        wanted && std::find(offered.begin(), offered.end(), *wanted) != offered.end();
    auto chosen = wantedOffered ? wanted : CaptureFormat::choose(offered);
    if (!chosen) {
        return fail({CameraError::Kind::unsupported, "a kamera nem ad olvasható képformátumot"});
    }

    v4l2_format format{};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    format.fmt.pix.width = uint32_t(chosen->width);
    format.fmt.pix.height = uint32_t(chosen->height);
    format.fmt.pix.pixelformat = chosen->pixelFormat;
    format.fmt.pix.field = V4L2_FIELD_ANY;
    if (layer->ioctl(fd, VIDIOC_S_FMT, &format) != 0)
        return fail(CameraError::fromErrno(errno));
    // The driver has the last word on the format.
    CaptureFormat actual = *chosen;
    actual.pixelFormat = format.fmt.pix.pixelformat;
    actual.width = int(format.fmt.pix.width);
    actual.height = int(format.fmt.pix.height);
    if (!CaptureFormat::isSupported(actual.pixelFormat) || actual.width <= 0 ||
        actual.height <= 0) {
        return fail({CameraError::Kind::unsupported, "a kamera nem ad olvasható képformátumot"});
    }

    // The rate belongs to the choice; a driver that cannot set it keeps its own.
    v4l2_streamparm parameters{};
    parameters.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (actual.intervalNumerator && layer->ioctl(fd, VIDIOC_G_PARM, &parameters) == 0 &&
        (parameters.parm.capture.capability & V4L2_CAP_TIMEPERFRAME)) {
        parameters.parm.capture.timeperframe = {actual.intervalNumerator,
                                                actual.intervalDenominator};
        if (layer->ioctl(fd, VIDIOC_S_PARM, &parameters) == 0) {
            actual.intervalNumerator = parameters.parm.capture.timeperframe.numerator;
            actual.intervalDenominator = parameters.parm.capture.timeperframe.denominator;
        }
    }

    auto decoder = FrameDecoder::create(actual, format.fmt.pix.bytesperline);
    if (!decoder) {
        return fail({CameraError::Kind::unsupported, "a kamera képe nem alakítható át"});
    }
    CaptureDevice configured = device;
    configured.format = actual;
    return std::unique_ptr<CameraSession>(
        new CameraSession(std::move(layer), fd, std::move(configured), actual, std::move(offered),
                          std::move(decoder)));
}

CameraSession::CameraSession(std::shared_ptr<VideoDeviceLayer> layer, int fd, CaptureDevice device,
                             CaptureFormat format, std::vector<CaptureFormat> offered,
                             std::unique_ptr<FrameDecoder> decoder)
    : layer_(std::move(layer)),
      fd_(fd),
      device_(std::move(device)),
      format_(format),
      offered_(std::move(offered)),
      decoder_(std::move(decoder)) {}

std::optional<CaptureFormat> CameraSession::compressedAlternative() const {
    if (format_.isCompressed())
        return std::nullopt;
    for (const CaptureFormat& format : offered_) {
        if (format.isCompressed() && format.width == format_.width &&
            format.height == format_.height &&
            format.intervalNumerator * uint64_t(format_.intervalDenominator) ==
                format_.intervalNumerator * uint64_t(format.intervalDenominator)) {
            return format;
        }
    }
    return std::nullopt;
}

CameraSession::~CameraSession() {
    stop();
    layer_->close(fd_);
}

Result<void, CameraError> CameraSession::start(SerialQueue& queue, FrameHandler handler) {
    if (running())
        return {};
    stop();
    if (gone_)
        return CameraError::fromErrno(ENODEV);
    if (auto streaming = beginStreaming(); !streaming)
        return streaming;
    mailbox_ = std::make_shared<Mailbox>(queue, std::move(handler), late_);
    stopping_ = false;
    ended_ = false;
    thread_ = std::thread([this] { capture(); });
    return {};
}

void CameraSession::stop() {
    if (thread_.joinable()) {
        stopping_ = true;
        thread_.join();
    }
    if (mailbox_) {
        mailbox_->close();
        mailbox_.reset();
    }
    endStreaming();
}

bool CameraSession::running() const {
    return thread_.joinable() && !ended_;
}

bool CameraSession::connected() const {
    if (gone_)
        return false;
    v4l2_capability capability{};
    if (layer_->ioctl(fd_, VIDIOC_QUERYCAP, &capability) != 0)
        noteGone(errno);
    return !gone_;
}

void CameraSession::noteGone(int error) const {
    if (isGoneError(error))
        gone_ = true;
}

Result<void, CameraError> CameraSession::beginStreaming() {
    v4l2_requestbuffers request{};
    request.count = bufferCount;
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    if (layer_->ioctl(fd_, VIDIOC_REQBUFS, &request) != 0) {
        const int error = errno;
        noteGone(error);
        return CameraError::fromErrno(error);
    }
    if (request.count == 0)
        return CameraError::fromErrno(ENOMEM);
    requested_ = true;
    uint32_t queued = 0;
    for (uint32_t index = 0; index < request.count; ++index) {
        v4l2_buffer buffer{};
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        buffer.index = index;
        if (layer_->ioctl(fd_, VIDIOC_QUERYBUF, &buffer) != 0)
            break;
        void* address = layer_->mmap(buffer.length, fd_, off_t(buffer.m.offset));
        if (address == MAP_FAILED)
            break;
        mappings_.push_back({address, buffer.length});
        if (layer_->ioctl(fd_, VIDIOC_QBUF, &buffer) != 0)
            break;
        ++queued;
    }
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (queued != request.count || layer_->ioctl(fd_, VIDIOC_STREAMON, &type) != 0) {
        const int error = errno;
        noteGone(error);
        endStreaming();
        return CameraError::fromErrno(error);
    }
    return {};
}

void CameraSession::endStreaming() {
    if (!requested_)
        return;
    requested_ = false;
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    layer_->ioctl(fd_, VIDIOC_STREAMOFF, &type);
    for (const Mapping& mapping : mappings_)
        layer_->munmap(mapping.address, mapping.length);
    mappings_.clear();
    v4l2_requestbuffers release{};
    release.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    release.memory = V4L2_MEMORY_MMAP;
    layer_->ioctl(fd_, VIDIOC_REQBUFS, &release);
}

void CameraSession::capture() {
    while (!stopping_) {
        pollfd wait{fd_, POLLIN, 0};
        const int ready = layer_->poll(&wait, 1, pollTimeoutMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            break;
        if (ready == 0)
            continue;
        if (!(wait.revents & POLLIN)) {
            // An error without a frame: the device is gone, or the stream broke.
            connected();
            break;
        }
        if (!drain())
            break;
    }
    ended_ = true;
}

bool CameraSession::drain() {
    std::optional<uint32_t> newest;
    v4l2_buffer taken{};
    while (true) {
        v4l2_buffer buffer{};
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        if (layer_->ioctl(fd_, VIDIOC_DQBUF, &buffer) != 0) {
            if (errno == EAGAIN || errno == EINTR)
                break;
            // EIO: the stream broke (videobuf2's queue error) and stays broken until it is
            // streamed off; the device may well still be there.
            noteGone(errno);
            return false;
        }
        if (buffer.index >= mappings_.size())
            continue;
        if (newest) {
            ++late_;
            if (!requeue(*newest))
                return false;
        }
        newest = buffer.index;
        taken = buffer;
    }
    if (!newest)
        return true;
    deliver(taken.index, taken.bytesused, taken.flags, taken.timestamp);
    return requeue(taken.index);
}

void CameraSession::deliver(uint32_t index, uint32_t bytesUsed, uint32_t flags,
                            const timeval& timestamp) {
    const Mapping& mapping = mappings_[index];
    std::optional<PixelBuffer> frame;
    if (!(flags & V4L2_BUF_FLAG_ERROR) && bytesUsed <= mapping.length) {
        frame = decoder_->decode(static_cast<const uint8_t*>(mapping.address), bytesUsed);
    }
    if (!frame) {
        ++corrupt_;
        return;
    }
    const bool monotonic =
        (flags & V4L2_BUF_FLAG_TIMESTAMP_MASK) == V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC &&
        (timestamp.tv_sec != 0 || timestamp.tv_usec != 0);
    const MediaTime time = monotonic ? MediaTime::make(int64_t(timestamp.tv_sec) * 1'000'000'000 +
                                                           int64_t(timestamp.tv_usec) * 1'000,
                                                       MediaClock::hostTimescale)
                                     : MediaClock::hostTime();
    mailbox_->put(std::move(*frame), time);
}

bool CameraSession::requeue(uint32_t index) {
    v4l2_buffer buffer{};
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    buffer.index = index;
    if (layer_->ioctl(fd_, VIDIOC_QBUF, &buffer) == 0)
        return true;
    noteGone(errno);
    return false;
}

}  // namespace tavorix
