#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>

#include "base/MediaClock.h"
#include "base/PixelBuffer.h"
#include "base/SampleBuffer.h"
#include "base/SerialQueue.h"
#include "base/TickTimer.h"
#include "capture/Background.h"
#include "capture/CameraCapture.h"
#include "effects/EffectRenderer.h"
#include "engine/SourceMode.h"
#include "imaging/FrameRenderer.h"
#include "imaging/PictureSource.h"
#include "output/FrameSink.h"
#include "vision/PersonSegmentation.h"

namespace tavorix {

// The heartbeat: thirty times a second it takes the picture of the current source (live camera
// or loop), lets the effects dress it, renders a 1920 × 1080 frame and delivers it to the
// virtual camera (while broadcasting) and to the preview.
// Queue: every field below lives on `queue_` ("….engine"); every public call but `shutdown`
// only puts a work item there and returns. The queue's thread runs at a latency-critical
// priority for the engine's whole life: that is what keeps the 30 Hz heartbeat on time (there is
// no sleep to prevent: the system may still sleep when idle).
class Engine {
public:
    static constexpr Size size{1920, 1080};

    using PreviewCallback = std::function<void(const SampleBuffer&)>;
    using SwitchedCallback = std::function<void(SourceMode, long milliseconds)>;
    using TargetCallback = std::function<void(const std::optional<VirtualCameraTarget>&)>;

    // What the engine is built from; everything but the output has a default.
    struct Parts {
        std::unique_ptr<FrameSink> output;
        std::unique_ptr<CameraCapture> camera;
        std::unique_ptr<PersonSegmentation> segmentation;  // of the engine's own renderer
        MediaClock::Source clock = MediaClock::system();
        std::function<MediaTime()> hostClock = &MediaClock::hostTime;
        TickTimer::Factory timer = TickTimer::strict();
    };

    explicit Engine(Parts parts);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    void start();
    // Synchronous: stops the timer and disconnects the output.
    void shutdown();

    void setPreview(PreviewCallback callback);
    void setOnSwitched(SwitchedCallback callback);
    void setOnTarget(TargetCallback callback);
    void setBroadcasting(bool on);
    void setPreviewsCamera(bool on);

    void setMode(SourceMode mode);
    // The loaded clip (none unloads it), what is known of its recorded background, and the zoom
    // it was recorded with.
    void setClip(std::shared_ptr<PictureSource> player, bool hasBackground,
                 std::optional<Image> backdrop, bool replaces, double zoom);
    void setClipBackdrop(std::optional<Image> backdrop, bool replaces);
    void setZoom(double zoom);
    void setBackground(Background background);
    void setEffects(std::optional<Costume> costume, std::optional<Walker> walker,
                    std::optional<Vanish> vanish, std::set<Look> looks);

    CameraCapture& camera() { return *camera_; }
    // Runs work on the engine queue and waits for it (and everything queued before).
    void sync(const std::function<void()>& work) { queue_.sync(work); }
    // For observers on the engine queue (tests, diagnostics).
    const EffectRenderer& effects() const { return effects_; }
    FrameRenderer& renderer() { return renderer_; }

    // A sample of pixels stamped with `time`, duration 1/30 s; none if it cannot be made.
    static std::optional<SampleBuffer> sample(const PixelBuffer& pixels, MediaTime time);

private:
    void tick();
    void connectIfNeeded(double now);
    std::optional<FrameRenderer::Layers> layers(SourceMode mode, double now);
    std::optional<FrameRenderer::Layers> liveLayers();
    std::optional<FrameRenderer::Layers> loopLayers(double now);
    std::optional<Image> backdrop();
    void resetEffectMemory() { effects_.forgetSourceMemory(); }

    MediaClock::Source clock_;
    std::function<MediaTime()> hostClock_;
    TickTimer::Factory timerFactory_;

    std::unique_ptr<CameraCapture> camera_;
    FrameRenderer renderer_;
    std::unique_ptr<FrameSink> output_;
    EffectRenderer effects_;
    std::unique_ptr<TickTimer> timer_;

    PreviewCallback onPreview_;
    SwitchedCallback onSwitched_;
    TargetCallback onTarget_;

    SourceMode mode_ = SourceMode::live;
    std::shared_ptr<PictureSource> player_;
    bool broadcasting_ = false;
    bool previewsCamera_ = false;
    double lastConnectAttempt_ = 0;
    std::optional<PixelBuffer> lastFrame_;
    std::optional<SourceMode> visible_;
    std::optional<double> switchStart_;
    Background background_;
    bool clipHasBackground_ = false;
    std::optional<Image> clipBackdrop_;
    double zoom_ = 1.0;
    double clipZoom_ = 1.0;
    bool replacesClipBackground_ = false;
    bool cameraHasMask_ = false;

    SerialQueue queue_;  // last: it drains before the fields above go
};

}  // namespace tavorix
