/*
 * Builds an engine whose clock, timer, outputs and segmentation are fakes, and drives it step by
 * step. The harness keeps shared state for these parts, so a test can still set and inspect them
 * after the engine has taken ownership.
 */
#include "support/EngineHarness.h"

#include "capture/CameraCapture.h"
#include "fakes/FakeLoop.h"
#include "fakes/FakeSegmentation.h"
#include "fakes/FakeSink.h"
#include "fakes/ManualTimer.h"
#include "fakes/TestPictures.h"

namespace tavorix::testing {

using fakes::FakeLoop;
using fakes::FakeSegmentation;

EngineHarness::EngineHarness(std::optional<PixelBuffer> mask, EffectRenderer::Parts effects) {
    Engine::Parts parts;
    parts.effects = std::move(effects);
    parts.output = std::make_unique<fakes::FakeSink>(sink);
    parts.pipeWire = std::make_unique<fakes::FakeSink>(pipeWire);
    parts.clock = clock.source();
    // Both clocks read the same hand-set seconds, so they cannot drift apart.
    parts.hostClock = [s = clock.seconds] { return MediaTime::fromSeconds(s->load(), 1000000); };
    parts.timer = fakes::ManualTimer::factory(timer);
    auto segmentation = std::make_unique<FakeSegmentation>(engineSegmentations, mask);
    // The plain pointer is taken before ownership moves on, and is valid only while the engine
    // keeps the segmentation.
    engineSegmentation = segmentation.get();
    parts.segmentation = std::move(segmentation);
    CameraCapture::Parts camera;
    camera.segmentation = std::make_unique<FakeSegmentation>(cameraSegmentations, mask);
    camera.clock = clock.source();
    parts.camera = std::make_unique<CameraCapture>(std::move(camera));
    engine = std::make_unique<Engine>(std::move(parts));
    engine->setPreview([this](const SampleBuffer& s) { previews.push_back(s); });
}

void EngineHarness::tick() {
    fire();
    engine->syncEffects([](const EffectRenderer&) {});
}

void EngineHarness::fire() {
    // Lets work queued earlier finish before the tick; the sync after it does the same for work
    // the tick queued.
    engine->sync([] {});
    timer->fire();
    engine->sync([] {});
}

void EngineHarness::sync() {
    engine->sync([] {});
}

void EngineHarness::cameraDelivers(const PixelBuffer& buffer) {
    auto& camera = engine->camera();
    // Waiting for the queue keeps the captured buffer reference valid.
    camera.queue().sync([&] { camera.receive(buffer, MediaTime::make(1, 30)); });
}

std::shared_ptr<FakeLoop> EngineHarness::loadLoop(std::optional<Image> picture,
                                                  Engine::LoadedClip clip) {
    auto loop = std::make_shared<FakeLoop>();
    loop->pictures.push_back(
        picture ? *picture : Image::fromPixelBuffer(fakes::solidBuffer(1920, 1080, Qt::red)));
    // Replaces any player the caller's clip came with.
    clip.player = loop;
    engine->setClip(std::move(clip));
    return loop;
}

}  // namespace tavorix::testing
