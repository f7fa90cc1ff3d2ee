#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>

#include "base/Mutex.h"
#include "base/PixelBuffer.h"
#include "base/SerialQueue.h"
#include "effects/Costume.h"
#include "effects/EffectRenderer.h"
#include "effects/Look.h"
#include "effects/Vanish.h"
#include "effects/Walker.h"
#include "imaging/exec/FrameRenderer.h"
#include "imaging/recipe/Image.h"

namespace tavorix {

// The effects as a stage of their own beside the engine's tick: a frame handed in is dressed
// and rendered on the stage's queue, with its own share of the render threads, while the tick
// goes on; the tick takes the newest finished frame when it comes. One frame renders at a time;
// a frame handed in meanwhile waits, and a newer one replaces it. The choices and the memory
// resets reach the effect renderer in the order they were made among the frames. The stage's
// thread runs at the latency priority the engine's does: the effects were the tick's work
// and keep its precedence over other work, while the tick no longer waits for them.
// Queue: the calls below are the engine queue's (the stage's owner); the effect renderer and the
// frame renderer live on `queue_` ("….effects"), and what the two share is behind `mutex_`.
class EffectStage {
public:
    // One frame for the effects: the engine's composed picture, the person picture and its
    // mask, the engine time, and what the backdrop provider gives when asked (on the stage).
    struct Frame {
        Image image;
        PixelBuffer person;
        PixelBuffer mask;
        double now = 0;
        EffectRenderer::BackdropProvider backdrop;
    };

    // A frame the stage has finished: its pixels (none when the render failed) and the
    // transition's progress after it.
    struct Finished {
        std::optional<PixelBuffer> pixels;
        double vanished = 0;
    };

    // `clock` measures what each frame costs; `onFrame` is told that, on the stage's queue.
    EffectStage(EffectRenderer::Parts parts, std::function<double()> clock,
                std::function<void(double seconds)> onFrame);
    ~EffectStage();
    EffectStage(const EffectStage&) = delete;
    EffectStage& operator=(const EffectStage&) = delete;

    // The choices in force for the frames handed in from now on.
    void setChoices(std::optional<Costume> costume, std::optional<Walker> walker,
                    std::optional<Vanish> vanish, std::set<Look> looks);
    // The effects forget what belongs to the source shown so far, before the next frame.
    void forgetSourceMemory();

    // The choices want frames, or a transition is still on its way back (as last finished).
    bool isActive() const;
    const std::optional<Vanish>& vanish() const { return vanish_; }
    // The transition's progress as of the newest finished frame taken.
    double vanished() const { return vanished_; }

    void submit(Frame frame);
    // The newest finished frame not taken yet.
    std::optional<Finished> take();
    // Marks every frame handed in and not finished as having missed its tick, each once; how
    // many were newly marked.
    std::uint64_t noteMissed();

    // Waits for the frame rendering now; the one waiting and the finished one are dropped.
    void stop();
    // Runs work on the stage's queue with the effect renderer, after what was handed in before.
    void sync(const std::function<void(const EffectRenderer&)>& work);

private:
    struct Waiting {
        Frame frame;
        std::uint64_t number = 0;
        bool missed = false;
    };

    // Dresses and renders frame `number` if it is still the one waiting.
    void render(std::uint64_t number);

    std::function<double()> clock_;
    std::function<void(double)> onFrame_;

    // The engine queue's mirror of the choices.
    std::optional<Costume> costume_;
    std::optional<Walker> walker_;
    std::optional<Vanish> vanish_;
    std::set<Look> looks_;
    double vanished_ = 0;

    // The stage queue's.
    EffectRenderer effects_;
    FrameRenderer renderer_;

    mutable Mutex mutex_;
    std::optional<Waiting> waiting_ TAVORIX_GUARDED_BY(mutex_);
    std::uint64_t submitted_ TAVORIX_GUARDED_BY(mutex_) = 0;  // frames handed in so far
    bool rendering_ TAVORIX_GUARDED_BY(mutex_) = false;       // a frame is being dressed now
    bool renderingMissed_ TAVORIX_GUARDED_BY(mutex_) = false;
    std::optional<Finished> finished_ TAVORIX_GUARDED_BY(mutex_);

    SerialQueue queue_;  // last: it drains before the fields above go
};

}  // namespace tavorix
