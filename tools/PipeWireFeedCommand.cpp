#include <chrono>
#include <cstdio>
#include <thread>

#include "TickProbe.h"
#include "ToolCommand.h"
#include "base/MediaClock.h"
#include "capture/CameraCapture.h"
#include "engine/Engine.h"
#include "fakes/SyntheticCamera.h"
#include "output/PipeWireCamera.h"

namespace tavorix::tool {
namespace {

using fakes::SyntheticCamera;

int runPipeWireFeed(const std::vector<std::string>& arguments) {
    const auto seconds = numberOption(arguments, "seconds", 10);
    if (!seconds || !(*seconds > 0)) {
        std::fprintf(stderr,
                     "usage: tavorix-tool pipewire-feed [--seconds N] (N a positive number)\n");
        return 2;
    }
    auto pipeWire = std::make_unique<PipeWireCamera>();
    const PipeWireCamera& camera = *pipeWire;
    TickProbe probe;
    Engine::Parts parts;
    parts.pipeWire = std::move(pipeWire);
    parts.timer = probe.timerFactory();
    Engine engine(std::move(parts));
    const double start = MediaClock::hostTime().seconds();
    // Each publication and loss as it happens, on the engine queue.
    engine.setOnPipeWire([&camera, start](const std::optional<VirtualCameraTarget>& target) {
        const double at = MediaClock::hostTime().seconds() - start;
        if (target)
            std::printf("%.3f s: published node_id=%u\n", at, camera.nodeId().value_or(0));
        else
            std::printf("%.3f s: not published\n", at);
        std::fflush(stdout);
    });

    SyntheticCamera synthetic(engine.camera());
    synthetic.start();
    engine.start();
    engine.setBroadcasting(true);
    std::this_thread::sleep_for(std::chrono::duration<double>(*seconds));
    const auto node = camera.nodeId();
    engine.setOnPipeWire(nullptr);
    engine.shutdown();
    synthetic.stop();

    const Engine::Counters counters = engine.counters();
    if (node)
        std::printf("node_id=%u", *node);
    else
        std::printf("node_id=none");
    std::printf(" frames_sent=%llu frames_dropped=%llu\n",
                static_cast<unsigned long long>(counters.pipeWireFrames),
                static_cast<unsigned long long>(counters.pipeWireDropped));
    std::printf("%s\n", probe.summary().c_str());
    return 0;
}

const ToolCommand::Registration registration(
    "pipewire-feed",
    "[--seconds N]  the engine on a synthetic camera feeding only the PipeWire camera; prints "
    "the node id, frames sent and frames dropped",
    runPipeWireFeed);

}  // namespace
}  // namespace tavorix::tool
