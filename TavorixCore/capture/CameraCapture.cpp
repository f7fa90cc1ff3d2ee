#include "capture/CameraCapture.h"

#include "base/AppIdentity.h"
#include "capture/BackgroundCompositor.h"
#include "capture/CameraSession.h"
#include "capture/DeviceDiscovery.h"
#include "imaging/exec/FrameRenderer.h"

namespace tavorix {

namespace {

constexpr double warmUpInterval = 1.0;
constexpr auto watchdogPeriod = std::chrono::milliseconds(250);
const char* const stalledMessage =
    "A kamera nem küld képet. Húzd ki és dugd vissza, vagy válassz másik kamerát.";

}  // namespace

CameraCapture::CameraCapture() : CameraCapture(Parts{}) {}

CameraCapture::CameraCapture(Parts parts)
    : layer_(std::move(parts.devices)),
      virtualCameras_(std::move(parts.virtualCameras)),
      clock_(parts.clock),
      renderer_(std::make_unique<FrameRenderer>(outputSize, FrameRenderer::Share::bounded)),
      compositor_(std::make_unique<BackgroundCompositor>(std::move(parts.segmentation), clock_)),
      recording_(std::move(parts.recording)),
      anchor_(std::make_shared<Anchor>()),
      retired_(std::string(AppIdentity::bundleIdentifier) + ".capture.retired"),
      queue_(std::string(AppIdentity::bundleIdentifier) + ".capture") {
    anchor_->owner = this;
    queue_.startRepeating(watchdogPeriod, [this] { watch(); });
}

CameraCapture::~CameraCapture() {
    {
        MutexLock lock(anchor_->mutex);
        anchor_->owner = nullptr;
    }
    queue_.stopRepeating();
    queue_.sync([this] {
        watcher_.reset();
        session_.reset();
        retire(std::move(recorder_));
    });
}

std::vector<CaptureDevice> CameraCapture::devices() const {
    return DeviceDiscovery::devices(*layer_, virtualCameras_);
}

void CameraCapture::start(std::string deviceID, ErrorCallback onError) {
    queue_.post([this, id = std::move(deviceID), onError = std::move(onError)] {
        accessDenied_ = false;
        const bool connected = isConnected();
        if (deviceID_ == id) {
            if (connected && isRunning())
                return;
            if (connected) {
                run(onError);
                return;
            }
        }
        auto device = DeviceDiscovery::find(*layer_, virtualCameras_, id);
        if (!device) {
            if (onError)
                onError("A kiválasztott kamera nem elérhető.");
            return;
        }
        configure(*device, onError);
    });
}

void CameraCapture::configure(const CaptureDevice& device, const ErrorCallback& onError) {
    auto opened = CameraSession::open(layer_, device);
    if (!opened) {
        accessDenied_ = opened.error().kind == CameraError::Kind::accessDenied;
        if (onError)
            onError("A kamera nem indult el: " + opened.error().message);
        return;
    }
    // No frame of the previous camera survives the change, not even a parked one.
    waiting_.reset();
    publish(std::nullopt);
    session_ = std::move(*opened);
    deviceID_ = device.uid;
    run(onError);
}

void CameraCapture::run(const ErrorCallback& onError) {
    auto started = startSession();
    if (!started && started.error().kind == CameraError::Kind::bandwidth) {
        // MJPEG of the same size and rate takes a fraction of the bandwidth.
        if (auto compressed = session_->compressedAlternative()) {
            const CaptureDevice device = session_->device();
            session_.reset();
            auto reopened = CameraSession::open(layer_, device, compressed);
            if (reopened) {
                session_ = std::move(*reopened);
                started = startSession();
            } else {
                started = reopened.error();
            }
        }
    }
    if (!started) {
        watchdog_.stop();
        if (onError)
            onError("A kamera nem indult el: " + started.error().message);
        return;
    }
    streamError_ = onError;
    watchdog_.start(clock_());
}

Result<void, CameraError> CameraCapture::startSession() {
    return session_->start(
        queue_, [this](const PixelBuffer& buffer, MediaTime time) { receive(buffer, time); });
}

void CameraCapture::watch() {
    if (!session_ || !watchdog_.isWatching())
        return;
    // An unplugged camera is the device list's news, not a stalled stream.
    if (!session_->connected()) {
        watchdog_.stop();
        return;
    }
    switch (watchdog_.check(clock_())) {
        case StreamWatchdog::Action::none:
            break;
        case StreamWatchdog::Action::restart: {
            // The newest frame stays published meanwhile: the engine keeps sending it.
            session_->stop();
            auto started = startSession();
            if (!started) {
                watchdog_.stop();
                if (streamError_)
                    streamError_("A kamera nem indult el: " + started.error().message);
            }
            break;
        }
        case StreamWatchdog::Action::report:
            if (streamError_)
                streamError_(stalledMessage);
            break;
    }
}

void CameraCapture::stop() {
    queue_.post([this] {
        waiting_.reset();
        watchdog_.stop();
        if (session_)
            session_->stop();
        publish(std::nullopt);
    });
}

bool CameraCapture::isConnected() const {
    return session_ && session_->connected();
}

bool CameraCapture::isRunning() const {
    return session_ && session_->running();
}

CameraCapture::Status CameraCapture::status() {
    Status status;
    queue_.sync([&] {
        status.deviceID = deviceID_;
        status.connected = isConnected();
        status.running = isRunning();
        status.accessDenied = accessDenied_;
    });
    return status;
}

void CameraCapture::setStandby(bool on) {
    queue_.post([this, on] {
        if (standby_ == on)
            return;
        standby_ = on;
        std::optional<Frame> fresh;
        if (!on && waiting_)
            fresh = process(*waiting_);
        // Entering standby empties the newest frame; leaving it publishes the parked one at
        // once, so the engine has a live frame on its next tick.
        publish(std::move(fresh));
        waiting_.reset();
    });
}

std::optional<CameraCapture::Frame> CameraCapture::latest() const {
    MutexLock lock(lock_);
    return latest_;
}

void CameraCapture::publish(std::optional<Frame> frame) {
    MutexLock lock(lock_);
    latest_ = std::move(frame);
}

void CameraCapture::record(QString url, double seconds, ClipRecorder::Completion completion) {
    queue_.post([this, url = std::move(url), seconds, completion = std::move(completion)] {
        // The report of an earlier recording must not clear a newer recorder.
        const std::uint64_t recording = ++recordings_;
        auto done = [anchor = anchor_, completion, recording](ClipRecorder::Result result) {
            {
                MutexLock lock(anchor->mutex);
                if (CameraCapture* owner = anchor->owner) {
                    owner->queue_.post([owner, recording] {
                        if (owner->recordings_ == recording)
                            owner->retire(std::move(owner->recorder_));
                    });
                }
            }
            if (completion)
                completion(std::move(result));
        };
        // A recording still running is finished, so that it reports like any other.
        if (recorder_) {
            recorder_->finish();
            retire(std::move(recorder_));
        }
        recorder_ = std::make_unique<ClipRecorder>(url, seconds, std::move(done), recording_);
    });
}

void CameraCapture::finishRecording() {
    queue_.post([this] {
        if (recorder_)
            recorder_->finish();
    });
}

void CameraCapture::cancelRecording() {
    queue_.post([this] {
        if (recorder_)
            recorder_->cancel();
        retire(std::move(recorder_));
    });
}

void CameraCapture::syncRecording() {
    queue_.sync([this] {
        if (recorder_)
            recorder_->sync();
    });
}

void CameraCapture::retire(std::unique_ptr<ClipRecorder> recorder) {
    if (!recorder)
        return;
    // Its destruction waits for its writer (the encoder's flush, the movie's trailer, a finish
    // under way and the completion that reports it), which must never hold the capture queue.
    retired_.post([recorder = std::shared_ptr<ClipRecorder>(std::move(recorder))]() mutable {
        recorder.reset();
    });
}

void CameraCapture::setBackground(Background background) {
    queue_.post([this, background = std::move(background)] { background_ = background; });
}

void CameraCapture::setZoom(double zoom) {
    queue_.post([this, zoom] { zoom_ = zoom; });
}

void CameraCapture::setNeedsMask(bool on) {
    queue_.post([this, on] { needsMask_ = on; });
}

void CameraCapture::setOnProgress(ProgressCallback callback) {
    queue_.post([this, callback = std::move(callback)] { onProgress_ = callback; });
}

void CameraCapture::setOnDeviceChange(DeviceWatcher::Callback callback) {
    queue_.post([this, callback = std::move(callback)] {
        watcher_.reset();
        if (callback)
            watcher_ = std::make_unique<DeviceWatcher>(layer_, callback);
    });
}

void CameraCapture::receive(const PixelBuffer& buffer, MediaTime presentationTime) {
    if (!buffer)
        return;
    watchdog_.goodFrame(clock_());
    if (standby_ && !recorder_) {
        waiting_ = buffer;
        const double now = clock_();
        if (now - lastWarmUp_ > warmUpInterval) {
            lastWarmUp_ = now;
            // Keeps segmentation and rendering warm; nothing is published.
            process(buffer);
        }
        return;
    }
    auto frame = process(buffer);
    if (!frame)
        return;
    const PixelBuffer pixels = frame->pixels;
    publish(std::move(frame));
    if (!recorder_)
        return;
    // The clip holds what the live source shows, stamped with the camera's capture times.
    auto sample = SampleBuffer::make(pixels, presentationTime);
    if (!sample)
        return;
    recorder_->append(*sample);
    if (onProgress_)
        onProgress_(recorder_->elapsed());
}

std::optional<CameraCapture::Frame> CameraCapture::process(const PixelBuffer& buffer) {
    const bool none = background_.kind == Background::Kind::none;
    if (none && !recorder_ && !needsMask_ && zoom_ == 1.0)
        return Frame{buffer, std::nullopt, std::nullopt};

    const Image image = Image::fromPixelBuffer(buffer).aspectFill(outputSize).zoomed(zoom_);
    Image picture = image;
    std::optional<PixelBuffer> person;
    std::optional<PixelBuffer> mask;
    if (!none || needsMask_) {
        person = renderer_->pixels(image);
        if (!person)
            return std::nullopt;
        mask = compositor_->personMask(*person);
        if (!none) {
            if (!mask)
                return std::nullopt;
            auto composed = compositor_->composite(*person, background_, mask);
            if (!composed)
                return std::nullopt;
            picture = *composed;
        }
    }
    auto pixels = renderer_->render(picture);
    if (!pixels)
        return std::nullopt;
    return Frame{*pixels, person, mask};
}

}  // namespace tavorix
