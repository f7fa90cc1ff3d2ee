/*
 * Runs the engine on a synthetic camera with a PipeWire camera as output for the given number of
 * seconds, then prints what was sent and what it cost. The engine owns the PipeWire camera, while
 * the command keeps a reference for the node id. Node id and CPU time are read before shutdown,
 * because a thread's entry in /proc goes away when the thread ends.
 */
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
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

// The CPU time (user and system) the threads of this process whose name starts with `prefix`
// have used so far.
double threadCpuSeconds(const std::string& prefix) {
    double total = 0;
    // With an error code, a folder that cannot be opened gives an empty range, and so a total of
    // 0, instead of an exception.
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test. Linux keeps 15 characters of a thread's name, so a longer prefix would
        // match nothing.
        if (name.rfind(prefix, 0) != 0)
            continue;
        std::ifstream stat(task.path() / "stat");
        std::string text;
        std::getline(stat, text);
        // The name stands in parentheses and may itself contain spaces or a ')', so the fields are
        // counted from the last one.
        const auto close = text.rfind(')');
        if (close == std::string::npos)
            continue;
        // The fields after the name, from the third (state): utime is the 14th, stime the 15th.
        std::istringstream fields(text.substr(close + 2));
        std::string field;
        long long ticks = 0;
        // i is the number of the field being read, and the loop ends after stime. A thread with
        // utime 250 and stime 50 adds 300 ticks, which is 3 s at 100 ticks a second.
        for (int i = 3; i <= 15 && fields >> field; ++i) {
            if (i >= 14)
                ticks += std::atoll(field.c_str());
        }
        total += double(ticks) / double(sysconf(_SC_CLK_TCK));
    }
    return total;
}

int runPipeWireFeed(const std::vector<std::string>& arguments) {
    const auto seconds = numberOption(arguments, "seconds", 10);
    // Written as a negated comparison so that NaN is turned away as well.
    if (!seconds || !(*seconds > 0)) {
        std::fprintf(stderr,
                     "usage: tavorix-tool pipewire-feed [--seconds N] (N a positive number)\n");
        return 2;
    }
    auto pipeWire = std::make_unique<PipeWireCamera>();
    // Moving the unique_ptr leaves the camera at the same address, so this reference holds for as
    // long as the engine keeps the camera.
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
        // Flushed at each event, so that whoever reads the output through a pipe gets the node id
        // while the command still runs.
        std::fflush(stdout);
    });

    SyntheticCamera synthetic(engine.camera());
    synthetic.start();
    engine.start();
    engine.setBroadcasting(true);
    std::this_thread::sleep_for(std::chrono::duration<double>(*seconds));
    const auto node = camera.nodeId();
    const double cpu_s = threadCpuSeconds(PipeWireCamera::threadName);
    engine.setOnPipeWire(nullptr);
    engine.shutdown();
    synthetic.stop();

    const Engine::Counters counters = engine.counters();
    if (node)
        std::printf("node_id=%u", *node);
    else
        std::printf("node_id=none");
    // 0.6 s of CPU time over 300 frames prints 2.000; without a frame the figure is 0 rather than
    // a division by zero.
    std::printf(" frames_sent=%llu frames_dropped=%llu pipewire_thread_cpu_ms_per_frame=%.3f\n",
                static_cast<unsigned long long>(counters.pipeWireFrames),
                static_cast<unsigned long long>(counters.pipeWireDropped),
                counters.pipeWireFrames > 0 ? cpu_s * 1000 / double(counters.pipeWireFrames) : 0.0);
    std::printf("%s\n", probe.summary().c_str());
    return 0;
}

// The unnamed namespace gives this object internal linkage, so other command files can use the
// same name for theirs.
const ToolCommand::Registration registration(
    "pipewire-feed",
    "[--seconds N]  the engine on a synthetic camera feeding only the PipeWire camera; prints "
    "the node id, frames sent and dropped, and the CPU time of the camera's thread per frame",
    runPipeWireFeed);

}  // namespace
}  // namespace tavorix::tool
