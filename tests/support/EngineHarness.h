#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "effects/EffectRenderer.h"
#include "engine/Engine.h"
#include "fakes/FakeLoop.h"
#include "fakes/FakeSegmentation.h"
#include "fakes/FakeSink.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualTimer.h"

namespace tavorix::testing {

// An engine on fakes: a hand-set clock, a hand-fired timer, a recording sink, a PipeWire camera
// that is not there until a test says so, optionally a segmentation with a fixed mask for
// both the camera side and the engine's renderer, and the effects' kernels and face detector.
class EngineHarness {
public:
    explicit EngineHarness(std::optional<PixelBuffer> mask = std::nullopt,
                           EffectRenderer::Parts effects = {});

    // One tick, and then the effect frame it handed over finished (to be sent by the next).
    void tick();
    // One tick, without waiting for the effects.
    void fire();
    void sync();
    // A camera frame published through the camera's own path.
    void cameraDelivers(const PixelBuffer& buffer);
    // Loads a loop that shows `picture` (a solid red 1920 × 1080 frame by default) as `clip`.
    std::shared_ptr<fakes::FakeLoop> loadLoop(std::optional<Image> picture = std::nullopt,
                                              Engine::LoadedClip clip = {});
    // The newest frame the virtual camera got.
    PixelBuffer lastSent() const { return sink->sent.back().pixelBuffer(); }

    fakes::ManualClock clock;
    std::shared_ptr<fakes::FakeSink::State> sink = std::make_shared<fakes::FakeSink::State>();
    std::shared_ptr<fakes::FakeSink::State> pipeWire = [] {
        auto state = std::make_shared<fakes::FakeSink::State>();
        state->deviceExists = false;
        return state;
    }();
    std::shared_ptr<fakes::ManualTimer::Control> timer =
        std::make_shared<fakes::ManualTimer::Control>();
    std::shared_ptr<std::atomic<int>> cameraSegmentations = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::atomic<int>> engineSegmentations = std::make_shared<std::atomic<int>>(0);
    fakes::FakeSegmentation* engineSegmentation = nullptr;  // the engine's, for its hook
    std::vector<SampleBuffer> previews;
    std::unique_ptr<Engine> engine;
};

}  // namespace tavorix::testing
