/*
 * Takes frames from the engine queue, dresses and renders them on the stage's own queue and keeps
 * the newest result until it is taken. A submitted frame sits in a single waiting slot, and each
 * submit also posts a render carrying the frame's number. The slots and flags are touched under
 * the mutex, which is released while a frame renders, so submit and take do not wait for a render.
 */
#include "engine/EffectStage.h"

#include <string>
#include <utility>

#include "base/AppIdentity.h"
#include "imaging/values/Size.h"

namespace tavorix {

EffectStage::EffectStage(EffectRenderer::Parts parts, std::function<double()> clock,
                         std::function<void(double seconds)> onFrame)
    : clock_(std::move(clock)),
      onFrame_(std::move(onFrame)),
      effects_(std::move(parts)),
      renderer_(outputSize, FrameRenderer::Share::first),
      queue_(std::string(AppIdentity::bundleIdentifier) + ".effects",
             SerialQueue::Priority::LatencyCritical) {}

EffectStage::~EffectStage() {
    stop();
}

void EffectStage::setChoices(std::optional<Costume> costume, std::optional<Walker> walker,
                             std::optional<Vanish> vanish, std::set<Look> looks) {
    costume_ = costume;
    walker_ = walker;
    vanish_ = vanish;
    looks_ = looks;
    queue_.post([this, costume, walker, vanish, looks = std::move(looks)] {
        effects_.setCostume(costume);
        effects_.setWalker(walker);
        effects_.setVanish(vanish);
        effects_.setLooks(looks);
    });
}

void EffectStage::forgetSourceMemory() {
    queue_.post([this] { effects_.forgetSourceMemory(); });
}

// Because `vanished_` changes only in `take`, the stage stays active after the choices are cleared
// until a taken frame reports progress 0.
bool EffectStage::isActive() const {
    return costume_ || walker_ || !looks_.empty() || vanish_ || vanished_ > 0;
}

void EffectStage::submit(Frame frame) {
    std::uint64_t number = 0;
    {
        MutexLock lock(mutex_);
        number = ++submitted_;
        waiting_ = Waiting{std::move(frame), number, false};
    }
    queue_.post([this, number] { render(number); });
}

std::optional<EffectStage::Finished> EffectStage::take() {
    std::optional<Finished> finished;
    {
        MutexLock lock(mutex_);
        finished = std::exchange(finished_, std::nullopt);
    }
    if (finished)
        vanished_ = finished->vanished;
    return finished;
}

std::uint64_t EffectStage::noteMissed() {
    MutexLock lock(mutex_);
    std::uint64_t missed = 0;
    // At most two are counted, one rendering and one waiting; the flags keep a later call from
    // counting the same frame again.
    if (rendering_ && !renderingMissed_) {
        renderingMissed_ = true;
        ++missed;
    }
    if (waiting_ && !waiting_->missed) {
        waiting_->missed = true;
        ++missed;
    }
    return missed;
}

void EffectStage::render(std::uint64_t number) {
    Frame frame;
    {
        MutexLock lock(mutex_);
        // If frame 2 replaces frame 1 before render(1) runs, render(1) finds number 2 and returns,
        // and render(2) does the work.
        if (!waiting_ || waiting_->number != number)
            return;  // replaced by a newer frame, or dropped
        frame = std::move(waiting_->frame);
        // The flag moves along with the frame, so one marked while waiting is not counted again
        // while rendering.
        renderingMissed_ = waiting_->missed;
        waiting_.reset();
        rendering_ = true;
    }
    const double start = clock_();
    const Image picture =
        effects_.apply(frame.image, frame.backdrop, frame.person, frame.mask, frame.now);
    auto pixels = renderer_.render(picture);
    const double cost = clock_() - start;
    {
        MutexLock lock(mutex_);
        finished_ = Finished{std::move(pixels), effects_.vanished()};
        rendering_ = false;
    }
    if (onFrame_)
        onFrame_(cost);
}

void EffectStage::stop() {
    {
        MutexLock lock(mutex_);
        waiting_.reset();
    }
    // Renders still queued find the slot empty and return. The finished frame is dropped only
    // after this wait, since the render in progress stores one as it ends.
    queue_.sync([] {});
    MutexLock lock(mutex_);
    finished_.reset();
}

void EffectStage::sync(const std::function<void(const EffectRenderer&)>& work) {
    queue_.sync([&] { work(effects_); });
}

}  // namespace tavorix
