#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/MediaClock.h"
#include "base/MediaTime.h"
#include "base/Mutex.h"
#include "base/PixelBuffer.h"
#include "base/Result.h"
#include "base/SerialQueue.h"
#include "capture/Background.h"
#include "capture/CameraError.h"
#include "capture/CaptureDevice.h"
#include "capture/ClipRecorder.h"
#include "capture/DeviceWatcher.h"
#include "capture/StreamWatchdog.h"
#include "capture/VideoDeviceLayer.h"
#include "vision/PersonSegmentation.h"

namespace tavorix {

class BackgroundCompositor;
class CameraSession;
class FrameRenderer;

// The camera side: opens one camera, turns each of its frames into a ready-to-show
// 1920 × 1080 frame (zoom and background applied) and keeps the newest one for the engine; can
// park frames in standby while the loop is on screen, and feeds the clip recorder while a clip
// is being recorded.
// Queue: every field lives on `queue()` ("….capture") except `latest_`, which is guarded by
// `lock_` and read by the engine queue. Every call but `devices`, `latest` and `status` only
// puts a work item there and returns; the effects happen in call order.
class CameraCapture {
public:
    // One processed camera frame.
    struct Frame {
        PixelBuffer pixels;                 // the finished picture (or the camera's own buffer)
        std::optional<PixelBuffer> person;  // the zoomed picture before the background, when masked
        std::optional<PixelBuffer> mask;    // person mask of `person`
    };

    // Where the camera stands, for the application model.
    struct Status {
        std::optional<std::string> deviceID;  // the configured camera
        bool running = false;                 // frames are being delivered
        bool connected = false;               // the configured camera is still there
        bool accessDenied = false;            // the last start was refused the device (EACCES)
    };

    using ErrorCallback = std::function<void(const std::string& message)>;
    using ProgressCallback = std::function<void(double seconds)>;

    // What the camera side is built from; everything has a default.
    struct Parts {
        std::unique_ptr<PersonSegmentation> segmentation;  // none: frames are never masked
        MediaClock::Source clock = MediaClock::system();
        std::shared_ptr<VideoDeviceLayer> devices = VideoDeviceLayer::system();
        ClipRecorder::Options recording;  // what each clip recorder is made with
        // Card labels of the virtual cameras this system feeds: never offered as cameras.
        std::set<std::string> virtualCameras;
    };

    CameraCapture();
    explicit CameraCapture(Parts parts);
    ~CameraCapture();
    CameraCapture(const CameraCapture&) = delete;
    CameraCapture& operator=(const CameraCapture&) = delete;

    // The cameras present, minus the virtual cameras this system feeds. Synchronous; any thread.
    std::vector<CaptureDevice> devices() const;

    // Opens (or reopens) the camera and runs it; onError gets the user's message, on the
    // capture queue. A raw format refused for USB bandwidth is retried once as MJPEG of the
    // same size and rate. While it runs, a stream that gives no good frame for two seconds is
    // restarted once, and onError is told when that does not help.
    void start(std::string deviceID, ErrorCallback onError);
    void stop();
    void setStandby(bool on);

    // Records every processed frame into a new clip at url until `seconds` or
    // `finishRecording`; completion gets the outcome on the thread where the recorder ends, and
    // may call the camera side. A recording still running is finished first and reports.
    void record(QString url, double seconds, ClipRecorder::Completion completion);
    // The recorder stays until it reports.
    void finishRecording();
    // The recorder goes at once; its file is deleted and it reports nothing.
    void cancelRecording();
    // Waits for the capture queue's work so far, then until the running recorder has written
    // every frame handed to it.
    void syncRecording();

    void setBackground(Background background);
    void setZoom(double zoom);
    void setNeedsMask(bool on);
    void setOnProgress(ProgressCallback callback);
    // Told when a capture device is connected or disconnected, on the watcher's own thread;
    // none stops watching.
    void setOnDeviceChange(DeviceWatcher::Callback callback);

    // A copy of the newest processed frame, taken under the lock.
    std::optional<Frame> latest() const;
    // Waits for the work queued before it, then reports.
    Status status();

    // A camera buffer with its capture time; called on the capture queue by the session.
    void receive(const PixelBuffer& buffer, MediaTime presentationTime);

    SerialQueue& queue() { return queue_; }

private:
    // Lets a recorder's completion reach the capture queue only while this object exists.
    struct Anchor {
        Mutex mutex;
        CameraCapture* owner TAVORIX_GUARDED_BY(mutex) = nullptr;
    };

    std::optional<Frame> process(const PixelBuffer& buffer);
    void publish(std::optional<Frame> frame);
    bool isConnected() const;
    bool isRunning() const;
    void configure(const CaptureDevice& device, const ErrorCallback& onError);
    void run(const ErrorCallback& onError);
    Result<void, CameraError> startSession();
    // The stream watchdog's turn, a few times a second.
    void watch();
    // Hands a recorder that is done with the capture queue to `retired_`, which destroys it.
    void retire(std::unique_ptr<ClipRecorder> recorder);

    const std::shared_ptr<VideoDeviceLayer> layer_;
    const std::set<std::string> virtualCameras_;
    MediaClock::Source clock_;
    std::unique_ptr<FrameRenderer> renderer_;
    std::unique_ptr<BackgroundCompositor> compositor_;
    std::unique_ptr<CameraSession> session_;
    std::optional<std::string> deviceID_;
    bool accessDenied_ = false;
    Background background_;
    double zoom_ = 1.0;
    bool needsMask_ = false;
    bool standby_ = false;
    std::optional<PixelBuffer> waiting_;
    double lastWarmUp_ = 0;
    ClipRecorder::Options recording_;
    std::unique_ptr<ClipRecorder> recorder_;
    std::uint64_t recordings_ = 0;  // how many recorders were made; names the newest
    std::shared_ptr<Anchor> anchor_;
    ProgressCallback onProgress_;
    std::unique_ptr<DeviceWatcher> watcher_;
    StreamWatchdog watchdog_;
    ErrorCallback streamError_;  // the running stream's onError

    mutable Mutex lock_;
    std::optional<Frame> latest_ TAVORIX_GUARDED_BY(lock_);

    SerialQueue retired_;  // destroys recorders off the capture queue; drains after `queue_`
    SerialQueue queue_;    // last: it drains before the fields above go
};

}  // namespace tavorix
