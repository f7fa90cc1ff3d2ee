#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <set>

#include "base/MediaClock.h"
#include "base/MediaTime.h"
#include "base/PixelBuffer.h"
#include "base/SampleBuffer.h"
#include "base/SerialQueue.h"
#include "base/TickTimer.h"
#include "capture/Background.h"
#include "effects/Costume.h"
#include "effects/EffectRenderer.h"
#include "effects/Look.h"
#include "effects/Vanish.h"
#include "effects/Walker.h"
#include "engine/SourceMode.h"
#include "imaging/recipe/Image.h"
#include "imaging/recipe/PictureSource.h"
#include "imaging/values/Size.h"
#include "output/VirtualCameraTarget.h"

namespace tavorix {

class BackgroundCompositor;
class CameraCapture;
class EffectStage;
class FrameRenderer;
class FrameSink;
class PersonSegmentation;

// The heartbeat: thirty times a second it takes the picture of the current source (live camera
// or loop), lets the effects dress it, renders a 1920 × 1080 frame and delivers it to the
// virtual camera (while broadcasting) and to the preview. The effects render in a stage of
// their own (EffectStage): the tick hands a frame over and sends the newest finished one,
// never waiting for it.
// Queue: every field below lives on `queue_` ("….engine"); every public call but `shutdown`
// only puts a work item there and returns. The queue's thread runs at a latency-critical
// priority for the engine's whole life: that is what keeps the 30 Hz heartbeat on time (there is
// no sleep to prevent: the system may still sleep when idle).
class Engine {
public:
    static constexpr Size size = outputSize;

    using PreviewCallback = std::function<void(const SampleBuffer&)>;
    using SwitchedCallback = std::function<void(SourceMode, long milliseconds)>;
    using TargetCallback = std::function<void(const std::optional<VirtualCameraTarget>&)>;

    // What the engine is built from; everything but the output has a default.
    struct Parts {
        Parts();
        Parts(Parts&&) noexcept;
        Parts& operator=(Parts&&) noexcept;
        ~Parts();

        std::unique_ptr<FrameSink> output;
        // Beside the output, fed the same frames; none: no PipeWire camera.
        std::unique_ptr<FrameSink> pipeWire;
        // None: the system's cameras, minus the virtual cameras the output feeds.
        std::unique_ptr<CameraCapture> camera;
        std::unique_ptr<PersonSegmentation> segmentation;  // of the engine's own renderer
        MediaClock::Source clock = MediaClock::system();
        std::function<MediaTime()> hostClock = &MediaClock::hostTime;
        TickTimer::Factory timer = TickTimer::strict();
        // Told the seconds each effect frame took to dress and render (diagnostics), on the
        // effect stage's queue.
        std::function<void(double seconds)> onEffectFrame;
        EffectRenderer::Parts effects;  // the effects' face detector and kernels
    };

    // The loaded clip and what is known of its recorded background.
    struct LoadedClip {
        std::shared_ptr<PictureSource> player;  // none unloads the clip
        bool hasBackground = false;             // its frames already show a background
        std::optional<Image> backdrop;          // its recorded background, prepared afresh
        bool replacesBackground = false;        // show `backdrop` in place of the recorded one
        double zoom = 1.0;                      // the camera zoom it was recorded with
    };

    // What the heartbeat has done since the engine was made, for diagnostics.
    struct Counters {
        std::uint64_t ticks = 0;  // ticks run
        // Frames that missed their tick: deadlines passed over while the queue was busy, and
        // effect frames not finished by the tick after the one that handed them over.
        std::uint64_t skippedTicks = 0;
        std::uint64_t droppedFrames = 0;    // frames the virtual camera refused (full or gone)
        std::uint64_t pipeWireFrames = 0;   // frames the published PipeWire camera took
        std::uint64_t pipeWireDropped = 0;  // frames it lost for want of a free buffer
    };

    explicit Engine(Parts parts);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    void start();
    // Synchronous: stops the timer and disconnects the output.
    void shutdown();

    // Setting a callback takes effect on the queue; clearing one (none) waits for the queue, so
    // that the old callback is never called once the call returns (so a callback must not wait
    // for the thread that clears it). Callbacks run on the engine queue and may clear
    // themselves.
    void setPreview(PreviewCallback callback);
    void setOnSwitched(SwitchedCallback callback);
    void setOnTarget(TargetCallback callback);
    // Told the PipeWire camera each time it is published or goes (none), also when
    // broadcasting or publishing is turned off.
    void setOnPipeWire(TargetCallback callback);
    void setBroadcasting(bool on);
    // Whether the PipeWire camera is published while broadcasting (initially on).
    void setPublishesPipeWire(bool on);
    void setPreviewsCamera(bool on);

    void setMode(SourceMode mode);
    void setClip(LoadedClip clip);
    // A new backdrop for the loaded clip; `replaces` as in LoadedClip::replacesBackground.
    void setClipBackdrop(std::optional<Image> backdrop, bool replaces);
    void setZoom(double zoom);
    void setBackground(Background background);
    void setEffects(std::optional<Costume> costume, std::optional<Walker> walker,
                    std::optional<Vanish> vanish, std::set<Look> looks);

    CameraCapture& camera() { return *camera_; }
    // Readable from any thread.
    Counters counters() const;
    // Runs work on the engine queue and waits for it (and everything queued before).
    void sync(const std::function<void()>& work) { queue_.sync(work); }
    // Runs work with the effect renderer on its queue, after everything queued on the engine
    // queue and the frames handed to the effects before (tests, diagnostics).
    void syncEffects(const std::function<void(const EffectRenderer&)>& work);
    FrameRenderer& renderer() { return *renderer_; }

    // A sample of pixels stamped with `time`, duration 1/30 s; none if it cannot be made.
    static std::optional<SampleBuffer> sample(const PixelBuffer& pixels, MediaTime time);

private:
    struct Layers;

    template <typename Callback>
    void replaceCallback(Callback Engine::*field, Callback callback);
    void stop();
    void tick();
    // Whether a tick run now for a switch to `mode` would end before the timer's next firing.
    bool endsBeforeFiring(SourceMode mode) const;
    void noteSkippedTicks(double now);
    void connectIfNeeded(double now);
    void publishIfNeeded(double now);
    bool publishing() const { return pipeWire_ && broadcasting_ && publishesPipeWire_; }
    // Disconnects the PipeWire camera and says it is gone if it was told as published.
    void unpublish();
    // Tells onPipeWire when what is published differs from what it was last told.
    void reportPipeWire();
    void send(const SampleBuffer& sample);
    std::optional<Layers> layers(SourceMode mode, double now);
    std::optional<Layers> liveLayers();
    std::optional<Layers> loopLayers(double now);
    // The loop's picture as shown: cut out and placed on `bg` when that or the effects need it.
    std::optional<Layers> segmentedLayers(const Image& picture, const Background& bg);
    double loopMagnification() const;
    Background loopBackground() const;
    // The loop's first segmented tick costs about twice a later one while the segmentation and
    // the renderer warm up: before the loop is first shown, a live tick with time to spare does
    // that work once on the live frame and keeps its cost as the loop's.
    void warmUpLoop(const Layers& live);
    // What is rendered has changed, and with it what the ticks cost.
    void forgetTickCosts();
    // What gives the room without the person, as things stand now: safe on the effect stage.
    EffectRenderer::BackdropProvider backdrop() const;
    void resetEffectMemory();

    MediaClock::Source clock_;
    std::function<MediaTime()> hostClock_;
    TickTimer::Factory timerFactory_;

    std::unique_ptr<CameraCapture> camera_;
    std::unique_ptr<FrameRenderer> renderer_;
    std::unique_ptr<BackgroundCompositor> compositor_;  // the renderer's, for the loop
    std::unique_ptr<FrameSink> output_;
    std::unique_ptr<FrameSink> pipeWire_;
    std::unique_ptr<EffectStage> effects_;
    std::unique_ptr<TickTimer> timer_;

    PreviewCallback onPreview_;
    SwitchedCallback onSwitched_;
    TargetCallback onTarget_;
    TargetCallback onPipeWire_;

    SourceMode mode_ = SourceMode::live;
    std::shared_ptr<PictureSource> player_;
    bool broadcasting_ = false;
    bool previewsCamera_ = false;
    double lastConnectAttempt_ = 0;
    bool publishesPipeWire_ = true;
    double lastPublishAttempt_ = 0;
    std::optional<VirtualCameraTarget> pipeWireTold_;  // what onPipeWire was last told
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
    bool closed_ = false;              // the destructor has stopped the engine for good
    std::uint64_t timerSkipped_ = 0;   // the timer's own count when last read
    std::uint64_t unloggedSkips_ = 0;  // skipped ticks not yet in the log
    double lastSkipLog_ = -std::numeric_limits<double>::infinity();
    // By source: the slowest tick of the latest stretch it was shown, from the tick that put it
    // on screen (for the loop, its warm-up until then); none before it first was, and after a
    // change to the clip, the zoom, the background or the effects.
    std::array<std::optional<double>, 2> slowestTick_;

    std::atomic<std::uint64_t> ticks_{0};
    std::atomic<std::uint64_t> skippedTicks_{0};
    std::atomic<std::uint64_t> droppedFrames_{0};
    std::atomic<std::uint64_t> pipeWireFrames_{0};
    std::atomic<std::uint64_t> pipeWireDropped_{0};

    SerialQueue queue_;  // last: it drains before the fields above go
};

}  // namespace tavorix
