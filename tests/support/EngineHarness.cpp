#include "support/EngineHarness.h"

namespace tavorix::testing {

EngineHarness::EngineHarness(std::optional<PixelBuffer> mask) {
    Engine::Parts parts;
    parts.output = std::make_unique<FakeSink>(sink);
    parts.clock = clock.source();
    parts.hostClock = [s = clock.seconds] { return MediaTime::fromSeconds(s->load(), 1000000); };
    parts.timer = ManualTimer::factory(timer);
    parts.segmentation = std::make_unique<FakeSegmentation>(engineSegmentations, mask);
    parts.camera = std::make_unique<CameraCapture>(
        std::make_unique<FakeSegmentation>(cameraSegmentations, mask), clock.source());
    engine = std::make_unique<Engine>(std::move(parts));
    engine->setPreview([this](const SampleBuffer& s) { previews.push_back(s); });
}

void EngineHarness::tick() {
    engine->sync([] {});
    timer->fire();
    engine->sync([] {});
}

void EngineHarness::sync() {
    engine->sync([] {});
}

void EngineHarness::cameraDelivers(const PixelBuffer& buffer) {
    auto& camera = engine->camera();
    camera.queue().sync([&] { camera.receive(buffer, MediaTime::make(1, 30)); });
}

std::shared_ptr<FakeLoop> EngineHarness::loadLoop(std::optional<Image> picture, bool hasBackground,
                                                  std::optional<Image> backdrop, bool replaces,
                                                  double zoom) {
    auto loop = std::make_shared<FakeLoop>();
    loop->pictures.push_back(picture ? *picture
                                     : Image::fromPixelBuffer(solidBuffer(1920, 1080, 0, 0, 255)));
    engine->setClip(loop, hasBackground, std::move(backdrop), replaces, zoom);
    return loop;
}

}  // namespace tavorix::testing
