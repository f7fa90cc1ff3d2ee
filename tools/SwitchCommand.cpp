#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>

#include "BackgroundOption.h"
#include "TickProbe.h"
#include "ToolCommand.h"
#include "base/Logging.h"
#include "capture/CameraCapture.h"
#include "engine/Engine.h"
#include "fakes/CountingSink.h"
#include "fakes/SyntheticCamera.h"
#include "playback/LoopPlayer.h"
#include "vision/PersonSegmenter.h"

namespace tavorix::tool {
namespace {

using fakes::CountingSink;
using fakes::SyntheticCamera;

// The engine's switch-timing lines go to standard output as it writes them; other messages
// go where Qt sends them.
QtMessageHandler standardHandler = nullptr;

void printSwitchLines(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (context.category != nullptr &&
        std::strcmp(context.category, switchLog().categoryName()) == 0) {
        std::printf("%s\n", qPrintable(message));
        std::fflush(stdout);
        return;
    }
    standardHandler(type, context, message);
}

int runSwitch(const std::vector<std::string>& arguments) {
    const auto files = positional(arguments);
    const auto zoom = numberOption(arguments, "zoom", 1);
    const auto clipZoom = numberOption(arguments, "clip-zoom", 1);
    if (files.size() != 1 || !zoom || !clipZoom) {
        std::fprintf(stderr,
                     "usage: tavorix-tool switch CLIP.mov [--background none|blur:S|image:FILE] "
                     "[--zoom Z --clip-zoom Z0]\n");
        return 2;
    }
    const auto background = parseBackground(option(arguments, "background", "none"), Engine::size);
    if (!background) {
        std::fprintf(
            stderr,
            "A --background értéke none, blur:ERŐSSÉG vagy image:FÁJL lehet (olvasható képpel).\n");
        return 2;
    }

    auto player = LoopPlayer::open(QString::fromStdString(files[0]), 0.5);
    if (!player) {
        std::fprintf(stderr, "A klip nem játszható le: %s\n",
                     qPrintable(player.error().description));
        return 1;
    }
    standardHandler = qInstallMessageHandler(printSwitchLines);
    Engine::Parts parts;
    TickProbe probe;
    parts.timer = probe.timerFactory();
    CountingSink::Counts sent;
    parts.output = std::make_unique<CountingSink>(sent);
    if (background->kind != Background::Kind::none) {
        auto engineSegmenter = PersonSegmenter::create();
        auto cameraSegmenter = PersonSegmenter::create();
        if (!engineSegmenter || !cameraSegmenter) {
            std::fprintf(stderr, "%s\n",
                         engineSegmenter ? cameraSegmenter.error().c_str()
                                         : engineSegmenter.error().c_str());
            return 1;
        }
        parts.segmentation = std::move(*engineSegmenter);
        CameraCapture::Parts camera;
        camera.segmentation = std::move(*cameraSegmenter);
        parts.camera = std::make_unique<CameraCapture>(std::move(camera));
    }
    Engine engine(std::move(parts));
    std::mutex counting;
    long switches = 0;
    long maxMs = 0;
    engine.setOnSwitched([&](SourceMode, long ms) {
        std::lock_guard lock(counting);
        ++switches;
        maxMs = std::max(maxMs, ms);
    });

    SyntheticCamera camera(engine.camera());
    engine.setZoom(*zoom);
    engine.setBackground(*background);
    engine.setClip(
        {.player = std::shared_ptr<PictureSource>(std::move(*player)), .zoom = *clipZoom});
    camera.start();
    engine.start();
    engine.setBroadcasting(true);

    // Live first, then loop and back a few times, each after a random stay.
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> stay_ms(700, 2500);
    std::this_thread::sleep_for(std::chrono::milliseconds(stay_ms(random)));
    for (int round = 0; round < 3; ++round) {
        engine.camera().setStandby(true);
        engine.setMode(SourceMode::loop);
        std::this_thread::sleep_for(std::chrono::milliseconds(stay_ms(random)));
        engine.camera().setStandby(false);
        engine.setMode(SourceMode::live);
        std::this_thread::sleep_for(std::chrono::milliseconds(stay_ms(random)));
    }
    engine.shutdown();
    camera.stop();
    std::lock_guard lock(counting);
    std::printf("%s\n", probe.summary().c_str());
    std::printf("switches=%ld max_ms=%ld black_frames=%ld\n", switches, maxMs, sent.black.load());
    return 0;
}

const ToolCommand::Registration registration(
    "switch",
    "CLIP.mov [--background none|blur:S|image:FILE] [--zoom Z --clip-zoom Z0]  switch live ↔ "
    "loop at random moments and report the switch times",
    runSwitch);

}  // namespace
}  // namespace tavorix::tool
