/*
 * Runs the periodic tick that turns the chosen source into a finished frame and hands it to the
 * outputs and the preview. Setters post their changes to the engine queue, so a tick sees each
 * change whole. A tick first takes what the effect stage has finished, then builds the layers of
 * the source, and either submits them to the stage or renders them itself; both ways end in
 * `lastFrame_`, which is sent on. The measured cost of ticks decides whether a mode switch may run
 * one early and whether the loop still needs warming up.
 */
#include "engine/Engine.h"

#include <QString>
#include <algorithm>
#include <cmath>

#include "base/AppIdentity.h"
#include "base/Logging.h"
#include "capture/BackgroundCompositor.h"
#include "capture/CameraCapture.h"
#include "engine/EffectStage.h"
#include "imaging/exec/FrameRenderer.h"
#include "output/FrameSink.h"
#include "output/VirtualCameraOutput.h"
#include "vision/PersonSegmentation.h"

namespace tavorix {

namespace {

constexpr double period_s = 1.0 / 30.0;
constexpr double leeway_s = 0.002;
// Shared by the virtual camera and the PipeWire camera, each with its own time of last attempt.
constexpr double retry_s = 2.0;
constexpr double skipLogInterval_s = 1.0;
// What must be left of a period for a live tick to warm the loop's path up.
constexpr double warmUpRoom_s = 0.75 * period_s;

// The system's cameras, minus the virtual cameras the output feeds.
std::unique_ptr<CameraCapture> systemCamera() {
    CameraCapture::Parts parts;
    parts.virtualCameras = VirtualCameraOutput::knownUIDs;
    return std::make_unique<CameraCapture>(std::move(parts));
}

}  // namespace

// What a source yields for one tick: the finished picture and, when it was segmented, the
// picture that still shows the person in the room and its person mask.
struct Engine::Layers {
    Image image;
    std::optional<PixelBuffer> person;
    std::optional<PixelBuffer> mask;
};

Engine::Parts::Parts() = default;
Engine::Parts::Parts(Parts&&) noexcept = default;
Engine::Parts& Engine::Parts::operator=(Parts&&) noexcept = default;
Engine::Parts::~Parts() = default;

// Members are built in the order the header declares them: `clock_` comes first, so the compositor
// and the effect stage below can be given copies of it after `parts.clock` has been moved from.
Engine::Engine(Parts parts)
    : clock_(std::move(parts.clock)),
      hostClock_(std::move(parts.hostClock)),
      timerFactory_(std::move(parts.timer)),
      camera_(parts.camera ? std::move(parts.camera) : systemCamera()),
      renderer_(std::make_unique<FrameRenderer>(size, FrameRenderer::Share::first)),
      compositor_(std::make_unique<BackgroundCompositor>(std::move(parts.segmentation), clock_)),
      output_(std::move(parts.output)),
      pipeWire_(std::move(parts.pipeWire)),
      effects_(std::make_unique<EffectStage>(std::move(parts.effects), clock_,
                                             std::move(parts.onEffectFrame))),
      queue_(std::string(AppIdentity::bundleIdentifier) + ".engine",
             SerialQueue::Priority::LatencyCritical) {}

Engine::~Engine() {
    // Closed first: a `start` still queued behind this makes no timer while the queue drains.
    queue_.sync([this] {
        closed_ = true;
        stop();
    });
}

void Engine::start() {
    queue_.post([this] {
        // A second start while the timer runs does nothing. After `shutdown` the timer is gone but
        // `closed_` is not set, so the engine can be started again.
        if (timer_ || closed_)
            return;
        timer_ = timerFactory_(queue_, period_s, leeway_s, [this] { tick(); });
        // Taken as the baseline, so that only deadlines skipped from here on are counted.
        timerSkipped_ = timer_->skippedDeadlines();
        timer_->start();
    });
}

void Engine::shutdown() {
    queue_.sync([this] { stop(); });
}

void Engine::stop() {
    // The timer goes first so that no new tick hands over frames; then the effect stage finishes
    // its current one, and only then are the outputs disconnected.
    if (timer_) {
        timer_->cancel();
        timer_.reset();
    }
    effects_->stop();
    if (output_)
        output_->disconnect();
    unpublish();
}

template <typename Callback>
void Engine::replaceCallback(Callback Engine::*field, Callback callback) {
    // Clearing waits for the tick in progress and everything queued before it, so that the
    // owner of the old callback may go as soon as this returns.
    if (!callback) {
        queue_.sync([this, field] { this->*field = nullptr; });
        return;
    }
    queue_.post([this, field, callback = std::move(callback)] { this->*field = callback; });
}

void Engine::setPreview(PreviewCallback callback) {
    replaceCallback(&Engine::onPreview_, std::move(callback));
}

void Engine::setOnSwitched(SwitchedCallback callback) {
    replaceCallback(&Engine::onSwitched_, std::move(callback));
}

void Engine::setOnTarget(TargetCallback callback) {
    replaceCallback(&Engine::onTarget_, std::move(callback));
}

void Engine::setOnPipeWire(TargetCallback callback) {
    replaceCallback(&Engine::onPipeWire_, std::move(callback));
}

void Engine::setBroadcasting(bool on) {
    queue_.post([this, on] {
        broadcasting_ = on;
        // Zeroing both times lets the next tick try to connect without sitting out what is left of
        // the retry interval.
        lastConnectAttempt_ = 0;
        lastPublishAttempt_ = 0;
        if (!on) {
            if (output_)
                output_->disconnect();
            unpublish();
            // The callback is copied before the call, here and wherever else one is called: it may
            // clear itself, which would otherwise destroy the function while it runs.
            if (auto onTarget = onTarget_)
                onTarget(std::nullopt);
        }
    });
}

void Engine::setPublishesPipeWire(bool on) {
    queue_.post([this, on] {
        publishesPipeWire_ = on;
        lastPublishAttempt_ = 0;
        if (!on)
            unpublish();
    });
}

void Engine::setPreviewsCamera(bool on) {
    queue_.post([this, on] { previewsCamera_ = on; });
}

void Engine::setMode(SourceMode mode) {
    // Read on the caller's thread, so the switching time reported later includes the wait in the
    // queue.
    const double requested = clock_();
    queue_.post([this, mode, requested] {
        if (mode_ == mode)
            return;
        mode_ = mode;
        switchStart_ = requested;
        // Running a tick now shows the new source sooner than the timer would, but only if it fits
        // in before the next firing, as it would otherwise delay the regular one.
        if (timer_ && endsBeforeFiring(mode))
            tick();
    });
}

// A source without a measured cost counts as 0. With live on screen at 0.012 s and the loop not
// measured, a switch to the loop ticks at once if 0.020 s are left, but not if only 0.010 s are.
bool Engine::endsBeforeFiring(SourceMode mode) const {
    // The tick renders the requested source, or what is on screen while that has no picture.
    double expected = slowestTick_[std::size_t(mode)].value_or(0);
    if (visible_)
        expected = std::max(expected, slowestTick_[std::size_t(*visible_)].value_or(0));
    return timer_->untilNextFiring() >= expected;
}

void Engine::setClip(LoadedClip clip) {
    queue_.post([this, clip = std::move(clip)] {
        player_ = clip.player;
        clipHasBackground_ = clip.hasBackground;
        clipBackdrop_ = clip.backdrop;
        replacesClipBackground_ = clip.replacesBackground;
        // Kept at 1 or more, as `loopMagnification` divides by it.
        clipZoom_ = std::max(1.0, clip.zoom);
        forgetTickCosts();
        // With live on screen the effects keep their memory, which belongs to the camera picture;
        // the tick that brings the loop on screen resets it.
        if (visible_ == SourceMode::loop)
            resetEffectMemory();
    });
}

void Engine::setClipBackdrop(std::optional<Image> backdrop, bool replaces) {
    queue_.post([this, backdrop = std::move(backdrop), replaces] {
        clipBackdrop_ = backdrop;
        replacesClipBackground_ = replaces;
        forgetTickCosts();
        if (visible_ == SourceMode::loop)
            resetEffectMemory();
    });
}

void Engine::setZoom(double zoom) {
    // The camera is told directly, on the caller's thread; the queued copy serves the loop, whose
    // magnification depends on it.
    camera_->setZoom(zoom);
    queue_.post([this, zoom] {
        zoom_ = zoom;
        forgetTickCosts();
        resetEffectMemory();
    });
}

void Engine::setBackground(Background background) {
    // The camera gets its copy before the value is moved into the work item.
    camera_->setBackground(background);
    queue_.post([this, background = std::move(background)] {
        background_ = background;
        forgetTickCosts();
        resetEffectMemory();
    });
}

void Engine::setEffects(std::optional<Costume> costume, std::optional<Walker> walker,
                        std::optional<Vanish> vanish, std::set<Look> looks) {
    queue_.post([this, costume, walker, vanish, looks = std::move(looks)] {
        effects_->setChoices(costume, walker, vanish, looks);
        forgetTickCosts();
    });
}

void Engine::forgetTickCosts() {
    slowestTick_ = {};
}

void Engine::resetEffectMemory() {
    effects_->forgetSourceMemory();
}

std::optional<SampleBuffer> Engine::sample(const PixelBuffer& pixels, MediaTime time) {
    return SampleBuffer::make(pixels, time);
}

// Each counter is read on its own, so the values may come from slightly different moments of a
// running tick.
Engine::Counters Engine::counters() const {
    return {ticks_.load(), skippedTicks_.load(), droppedFrames_.load(), pipeWireFrames_.load(),
            pipeWireDropped_.load()};
}

// Must run after `take` in the tick, or an effect frame that finished in time would still be open
// to being counted as missed.
void Engine::noteSkippedTicks(double now) {
    std::uint64_t missed = effects_->noteMissed();
    if (timer_) {
        const std::uint64_t skipped = timer_->skippedDeadlines();
        // The timer's count is a running total: going from 5 to 8 adds 3. The comparison keeps the
        // unsigned subtraction from wrapping if the count is ever lower.
        if (skipped > timerSkipped_)
            missed += skipped - timerSkipped_;
        timerSkipped_ = skipped;
    }
    skippedTicks_ += missed;
    unloggedSkips_ += missed;
    // Skips are gathered and logged at most once a second. With nothing logged yet the last time
    // is minus infinity, so the first skip is logged at once.
    if (unloggedSkips_ > 0 && now - lastSkipLog_ >= skipLogInterval_s) {
        logPlain(
            QStringLiteral("Tavorix: a képkockamotor %1 ütemet kihagyott").arg(unloggedSkips_));
        unloggedSkips_ = 0;
        lastSkipLog_ = now;
    }
}

void Engine::syncEffects(const std::function<void(const EffectRenderer&)>& work) {
    // Drains the engine queue first, so that whatever its items pass to the effect stage is
    // already queued there when the second wait begins.
    queue_.sync([] {});
    effects_->sync(work);
}

// Works in a fixed order: collect the finished effect frame, look after the connections, build and
// render the layers, send, preview, and measure last. When no layers come out, `lastFrame_` stays
// as it was and is sent again, so the outputs keep getting frames.
void Engine::tick() {
    const double now = clock_();
    ++ticks_;
    // The newest finished effect frame is this tick's; one not finished has missed it.
    if (auto finished = effects_->take(); finished && finished->pixels)
        lastFrame_ = *finished->pixels;
    noteSkippedTicks(now);
    connectIfNeeded(now);
    publishIfNeeded(now);

    const bool active = effects_->isActive();
    // The camera is told only when the need changes, not on every tick.
    if (active != cameraHasMask_) {
        cameraHasMask_ = active;
        camera_->setNeedsMask(active);
    }

    SourceMode shown = mode_;
    bool shownAfresh = false;
    auto layers = this->layers(mode_, now);
    // After a switch from the loop to live, the loop stays on screen until the camera delivers a
    // frame. `shown` then differs from `mode_`, which keeps the switch pending below.
    if (!layers && mode_ == SourceMode::live && visible_ == SourceMode::loop) {
        layers = this->layers(SourceMode::loop, now);
        shown = SourceMode::loop;
    }
    // While a vanish is chosen or still under way, a picture without a mask is not shown, as it
    // would show the person undressed by the effect; the last frame stands in for it.
    if (layers && (effects_->vanish() || effects_->vanished() > 0) && !layers->mask)
        layers.reset();

    if (layers) {
        if (visible_ != shown) {
            visible_ = shown;
            shownAfresh = true;
            // What the effects remember belongs to the source that just left the screen. This is
            // posted before the submit below, so the new source's first frame already starts
            // afresh.
            resetEffectMemory();
        }
        // A submitted frame comes back through `take` in a later tick, so what is sent below is an
        // earlier result. Without a person picture or mask the frame is rendered here, plain, and
        // goes out in this same tick.
        if (effects_->isActive() && layers->person && layers->mask) {
            effects_->submit({layers->image, *layers->person, *layers->mask, now, backdrop()});
        } else if (auto buffer = renderer_->render(layers->image)) {
            lastFrame_ = *buffer;
        }

        // A switch counts as done only when the requested source itself has yielded a picture, not
        // while the loop fills in for live.
        if (switchStart_ && shown == mode_) {
            const long ms = static_cast<long>(std::trunc((clock_() - *switchStart_) * 1000.0));
            switchStart_.reset();
            const auto raw = sourceModeTable.raw(mode_).value_or("");
            qCInfo(switchLog).noquote()
                << QStringLiteral("Váltás (%1): %2 ms")
                       .arg(QString::fromUtf8(raw.data(), qsizetype(raw.size())))
                       .arg(ms);
            if (auto onSwitched = onSwitched_)
                onSwitched(mode_, ms);
        }
    }

    if (lastFrame_ && broadcasting_ && (output_ || pipeWire_)) {
        // Stamped with the host time of sending, so a repeated frame still gets a fresh time.
        if (auto s = sample(*lastFrame_, hostClock_()))
            send(*s);
    }

    std::optional<PixelBuffer> preview = lastFrame_;
    if (previewsCamera_) {
        auto frame = camera_->latest();
        // No camera frame means no preview on this tick; the output's frame is not shown in its
        // place.
        preview = frame ? std::optional<PixelBuffer>(frame->pixels) : std::nullopt;
    }
    if (preview && onPreview_) {
        if (auto s = sample(*preview, hostClock_())) {
            if (auto onPreview = onPreview_)
                onPreview(*s);
        }
    }

    if (layers) {
        auto& slowest = slowestTick_[std::size_t(shown)];
        const double cost = clock_() - now;
        // The first tick on screen starts a new stretch and replaces the old value; later ones
        // only raise it. A first tick of 0.020 s followed by one of 0.012 s leaves 0.020 s.
        slowest = shownAfresh ? cost : std::max(cost, slowest.value_or(0));
        if (shown == SourceMode::live)
            warmUpLoop(*layers);
    }
}

void Engine::warmUpLoop(const Layers& live) {
    auto& loop = slowestTick_[std::size_t(SourceMode::loop)];
    // A recorded cost means the work is done, so this runs once until `forgetTickCosts` clears it.
    // The room asked for is 0.75 of 1/30 s, that is 0.025 s.
    if (loop || !player_ || !live.person || timer_->untilNextFiring() < warmUpRoom_s)
        return;
    const double start = clock_();
    // The rendered picture is thrown away; what matters is that the loop's path has run. The cost
    // is recorded even when no layers come out, so a failure is not retried on every tick.
    if (auto layers = segmentedLayers(Image::fromPixelBuffer(*live.person), loopBackground()))
        renderer_->render(layers->image);
    loop = clock_() - start;
}

void Engine::connectIfNeeded(double now) {
    if (!broadcasting_ || !output_ || output_->target())
        return;
    // Without the interval a missing device would be tried on each tick, thirty times a second.
    if (now - lastConnectAttempt_ > retry_s) {
        lastConnectAttempt_ = now;
        output_->connect();
        // Told after every attempt, also a failed one, in which case the target is none.
        if (auto onTarget = onTarget_)
            onTarget(output_->target());
    }
}

void Engine::publishIfNeeded(double now) {
    if (publishing() && !pipeWire_->target() && now - lastPublishAttempt_ > retry_s) {
        lastPublishAttempt_ = now;
        pipeWire_->connect();
    }
    // Checked on each tick, not just after connecting, so a target that appears or goes in between
    // is noticed too.
    reportPipeWire();
}

void Engine::unpublish() {
    if (pipeWire_)
        pipeWire_->disconnect();
    reportPipeWire();
}

void Engine::reportPipeWire() {
    // `publishing` is asked first because it also checks that there is a PipeWire sink at all.
    const auto published = publishing() ? pipeWire_->target() : std::nullopt;
    // An engine being destroyed tells no one: its owner may be half gone.
    if (published == pipeWireTold_ || closed_)
        return;
    // Noted before the call, so a report made from inside the callback finds nothing new to tell.
    pipeWireTold_ = published;
    if (auto onPipeWire = onPipeWire_)
        onPipeWire(published);
}

void Engine::send(const SampleBuffer& sample) {
    // The PipeWire camera only leaves the frame for its own thread, so it goes first.
    if (pipeWireTold_) {
        if (pipeWire_->send(sample))
            ++pipeWireFrames_;
        else
            ++pipeWireDropped_;
    }
    if (output_ && !output_->send(sample))
        ++droppedFrames_;
}

std::optional<Engine::Layers> Engine::layers(SourceMode mode, double now) {
    return mode == SourceMode::live ? liveLayers() : loopLayers(now);
}

std::optional<Engine::Layers> Engine::liveLayers() {
    auto frame = camera_->latest();
    if (!frame)
        return std::nullopt;
    // Only the picture is fitted to the output size here; person and mask are passed on as the
    // camera gave them.
    return Layers{Image::fromPixelBuffer(frame->pixels).aspectFill(size), frame->person,
                  frame->mask};
}

double Engine::loopMagnification() const {
    // The clip already contains the zoom it was recorded with, so only the rest is applied: zoom 2
    // over a clip zoom of 1.25 gives 1.6. Zoom 1 over 2 would give 0.5 and is held at 1, as a
    // smaller picture would not fill the frame.
    return std::max(1.0, zoom_ / clipZoom_);
}

// A clip without a recorded background gets the current one, like the camera. One that has its own
// is shown as recorded, unless it is magnified or to be replaced and a backdrop is at hand: then
// the person is cut out and placed on that still picture, so the recorded background is not
// enlarged along with them.
Background Engine::loopBackground() const {
    if (!clipHasBackground_)
        return background_;
    return (loopMagnification() > 1 || replacesClipBackground_) && clipBackdrop_
               ? Background::still(*clipBackdrop_)
               : Background::none();
}

std::optional<Engine::Layers> Engine::loopLayers(double now) {
    if (!player_)
        return std::nullopt;
    auto image = player_->image(now);
    if (!image)
        return std::nullopt;
    return segmentedLayers(image->aspectFill(size).zoomed(loopMagnification()), loopBackground());
}

std::optional<Engine::Layers> Engine::segmentedLayers(const Image& picture, const Background& bg) {
    const bool none = bg.kind == Background::Kind::none;
    // The cheap way out: with no background to place and no effects there is nothing to segment,
    // and the picture goes on unrendered.
    if (none && !effects_->isActive())
        return Layers{picture, std::nullopt, std::nullopt};

    // Segmentation needs pixels, so the picture is rendered here once already; the same frame then
    // serves as the person picture for the effects.
    auto frame = renderer_->render(picture);
    if (!frame)
        return std::nullopt;
    auto mask = compositor_->personMask(*frame);
    // The mask may be missing here: the tick then shows the picture without effects, or drops it
    // if a vanish needs the mask.
    if (none)
        return Layers{picture, frame, mask};
    // With a background to place, no mask means no picture, since the recorded surroundings would
    // otherwise show through for a moment.
    if (!mask)
        return std::nullopt;
    auto composed = compositor_->composite(*frame, bg, mask);
    if (!composed)
        return std::nullopt;
    return Layers{*composed, frame, mask};
}

// The closures hold copies, not `this`, because they are called on the effect stage while the
// engine queue may be changing these fields. The tick sets `visible_` before it asks for one, so
// the choice fits the source being submitted.
EffectRenderer::BackdropProvider Engine::backdrop() const {
    if (visible_ == SourceMode::loop && clipHasBackground_)
        return [picture = clipBackdrop_] { return picture; };
    switch (background_.kind) {
        case Background::Kind::image:
            return [picture = background_.picture]() -> std::optional<Image> { return picture; };
        case Background::Kind::video:
            return [video = background_.video, clock = clock_]() -> std::optional<Image> {
                // The clock is read when the stage asks, so the video picture is that of the
                // moment of dressing, not of the tick.
                return video ? video->image(clock()) : std::nullopt;
            };
        // Neither kind has a picture of its own to offer, so the provider below yields none.
        case Background::Kind::blur:
        case Background::Kind::none:
            break;
    }
    return [] { return std::optional<Image>(); };
}

}  // namespace tavorix
