#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <thread>

#include "TickProbe.h"
#include "ToolCommand.h"
#include "capture/CameraCapture.h"
#include "engine/Engine.h"
#include "fakes/CountingSink.h"
#include "fakes/SyntheticCamera.h"

namespace tavorix::tool {
namespace {

using fakes::CountingSink;
using fakes::SyntheticCamera;

int runEngine(const std::vector<std::string>& arguments) {
    const auto seconds = numberOption(arguments, "seconds", 10);
    if (!seconds || !(*seconds > 0)) {
        std::fprintf(stderr,
                     "A --seconds értéke pozitív szám legyen.\n"
                     "usage: tavorix-tool engine [--seconds N]\n");
        return 2;
    }
    CountingSink::Counts sent;
    TickProbe probe;
    Engine::Parts parts;
    parts.output = std::make_unique<CountingSink>(sent);
    parts.timer = probe.timerFactory();
    Engine engine(std::move(parts));
    SyntheticCamera camera(engine.camera());
    camera.start();
    engine.start();
    engine.setBroadcasting(true);
    std::this_thread::sleep_for(std::chrono::duration<double>(*seconds));
    engine.shutdown();
    camera.stop();
    std::printf("frames_sent=%ld camera_frames=%ld\n", sent.frames.load(),
                camera.framesDelivered());
    std::printf("%s\n", probe.summary().c_str());
    return 0;
}

const ToolCommand::Registration registration(
    "engine", "[--seconds N]  run the engine on a synthetic camera and report its timing",
    runEngine);

}  // namespace
}  // namespace tavorix::tool
