/*
 * Draws a test pattern on the calling thread at 30 frames a second, hands the frames to a recorder
 * through a serial queue, and waits on a future for the outcome. The loop ends when the recorder
 * reports by itself or when the stop time is reached. Frames and the request to finish go through
 * the same queue, so finish runs after the frames posted before it. The status is 2 for wrong
 * usage, 1 for a failed recording and 0 for a saved one.
 */
#include <QString>
#include <chrono>
#include <cstdio>
#include <future>
#include <thread>

#include "ToolCommand.h"
#include "base/MediaClock.h"
#include "base/PixelBufferPool.h"
#include "base/SampleBuffer.h"
#include "base/SerialQueue.h"
#include "capture/ClipRecorder.h"
#include "fakes/SyntheticCamera.h"

namespace tavorix::tool {
namespace {

using fakes::drawTestPattern;
using fakes::SyntheticCamera;

// The whole text has to be a number: 2.5 is read, 5s is not.
std::optional<double> number(const std::string& text) {
    bool ok = false;
    const double value = QString::fromStdString(text).toDouble(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// Records a synthetic 1920 × 1080 camera in real time, as the camera side would: each frame is
// handed to the recorder on a capture queue at 30 frames a second.
int runRecord(const std::vector<std::string>& arguments) {
    const auto files = positional(arguments);
    const auto seconds = number(option(arguments, "seconds"));
    // The raw text is kept so that an unreadable value is reported as wrong usage and not mistaken
    // for an option left out.
    const std::string stopText = option(arguments, "stop-after");
    const auto stopAfter = stopText.empty() ? std::nullopt : number(stopText);
    if (files.size() != 1 || !seconds || (!stopText.empty() && !stopAfter)) {
        std::fprintf(stderr, "usage: tavorix-tool record OUT.mov --seconds N [--stop-after S]\n");
        return 2;
    }

    // Declared before the recorder, whose callback refers to it: locals are destroyed in reverse
    // order, so the promise outlives the recorder. It can be set once; a second set_value would
    // throw.
    std::promise<ClipRecorder::Result> outcome;
    auto done = outcome.get_future();
    SerialQueue capture("hu.tavorix.Tavorix.capture");
    ClipRecorder recorder(QString::fromStdString(files[0]), *seconds,
                          [&outcome](ClipRecorder::Result result) { outcome.set_value(result); });
    auto pool = PixelBufferPool::create(1920, 1080, PixelBuffer::Format::BGRA8, 8);

    const auto start = std::chrono::steady_clock::now();
    long frames = 0;
    // A wait of zero just polls, so the pace is set by the sleep below.
    while (done.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        // Due times are counted from the start and not from the frame before, so delays do not add
        // up: frame 30 is due at 1,000,000 µs, frame 31 at 1,033,333 µs.
        std::this_thread::sleep_until(start + std::chrono::microseconds(frames * 1'000'000 / 30));
        // With --stop-after 2 this holds at frames = 60, before that frame is drawn, so frames 0
        // to 59 are the ones offered.
        if (stopAfter && frames / 30.0 >= *stopAfter) {
            capture.post([&recorder] { recorder.finish(); });
            break;
        }
        // When no buffer is to be had the frame is left out but still counted, which keeps the
        // pattern in step with the clock.
        if (auto buffer = pool->take()) {
            drawTestPattern(*buffer, frames);
            if (auto sample = SampleBuffer::make(*buffer, MediaClock::hostTime())) {
                // The sample is captured by value, because the loop moves on before the queue gets
                // to the task.
                capture.post([&recorder, s = *sample] { recorder.append(s); });
            }
        }
        ++frames;
    }
    if (done.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        std::fprintf(stderr, "A felvevő nem fejezte be a felvételt.\n");
        return 1;
    }
    // An empty task on a serial queue returns once the tasks posted earlier are done, so none of
    // them still uses the recorder when its count is read and it is destroyed.
    capture.sync([] {});
    const ClipRecorder::Result result = done.get();
    std::printf("source_frames=%ld dropped_frames=%llu\n", frames,
                static_cast<unsigned long long>(recorder.droppedFrames()));
    if (!result) {
        std::printf("%s\n", result.error().description().toUtf8().constData());
        if (const auto& kept = result.error().kept)
            std::printf("kept %s\n", kept->toUtf8().constData());
        return 1;
    }
    std::printf("saved %s: %.3f s\n", result->url.toUtf8().constData(), result->seconds);
    return 0;
}

const ToolCommand::Registration registration(
    "record", "OUT.mov --seconds N [--stop-after S]  record a synthetic 1080p camera in real time",
    runRecord);

}  // namespace
}  // namespace tavorix::tool
