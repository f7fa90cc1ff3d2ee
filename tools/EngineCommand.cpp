/*
 * Runs the real engine in real time on a synthetic camera and reports how it kept up. runEngine()
 * reads the options, builds the engine from parts that report into local counters, starts camera
 * and engine, sleeps for the asked time, then stops them and prints the figures. The counters are
 * shared with the running engine, so they must outlive it. CPU time and page faults are the
 * difference of two readings taken around the run, which leaves loading the segmenter and the
 * photo out.
 */
#include <sys/resource.h>

#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>
#include <vector>

#include "BackgroundOption.h"
#include "EffectChoices.h"
#include "NoisyPhoto.h"
#include "TickProbe.h"
#include "ToolCommand.h"
#include "base/Mutex.h"
#include "capture/CameraCapture.h"
#include "engine/Engine.h"
#include "fakes/CountingSink.h"
#include "fakes/SyntheticCamera.h"
#include "vision/PersonSegmenter.h"

namespace tavorix::tool {
namespace {

using fakes::CountingSink;
using fakes::SyntheticCamera;

const char* const usage =
    "usage: tavorix-tool engine [--seconds N] [--camera PICTURE] "
    "[--background none|blur:S|image:FILE] [--costume C] [--walker W] [--look L]... "
    "[--vanish V [--at S]]\n";

// What the effect frames cost, in milliseconds, as the engine tells it.
class EffectCosts {
public:
    // Takes seconds and stores milliseconds; the lock allows frames to report from a thread other
    // than the reader's.
    void add(double seconds) {
        MutexLock lock(mutex_);
        costs_.push_back(seconds * 1000);
    }
    // Nearest rank on a sorted copy, for p from 0 to 1; 0 when nothing was recorded. With 10 costs
    // and p = 0.99 the index is 0.99 * 9 + 0.5 = 9.41, cut to 9, the largest.
    double percentile(double p) const {
        MutexLock lock(mutex_);
        if (costs_.empty())
            return 0;
        std::vector<double> sorted = costs_;
        std::sort(sorted.begin(), sorted.end());
        return sorted[std::min(sorted.size() - 1,
                               std::size_t(p * double(sorted.size() - 1) + 0.5))];
    }

private:
    mutable Mutex mutex_;
    std::vector<double> costs_ TAVORIX_GUARDED_BY(mutex_);
};

// The process's CPU seconds (user and system) and minor page faults so far.
struct Usage {
    double cpu_s = 0;
    long minorFaults = 0;

    // Totals since the process began, over all its threads, so only the difference of two readings
    // describes a run.
    static Usage now() {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
        return {seconds(u.ru_utime) + seconds(u.ru_stime), u.ru_minflt};
    }
};

int runEngine(const std::vector<std::string>& arguments) {
    const auto seconds = numberOption(arguments, "seconds", 10);
    // Written as a negated comparison so that NaN, which compares false with everything, is
    // refused as well.
    if (!seconds || !(*seconds > 0)) {
        std::fprintf(stderr, "A --seconds értéke pozitív szám legyen.\n%s", usage);
        return 2;
    }
    const auto choices = EffectChoices::parse(arguments);
    const auto background = parseBackground(option(arguments, "background", "none"));
    if (!choices || !background) {
        std::fprintf(stderr, "%s", usage);
        return 2;
    }
    std::optional<NoisyPhoto> photo;
    if (const std::string path = option(arguments, "camera"); !path.empty()) {
        photo = NoisyPhoto::load(QString::fromStdString(path), 4);
        if (!photo) {
            std::fprintf(stderr, "Nem sikerült beolvasni a képet: %s\n", path.c_str());
            return 1;
        }
    }

    auto segmenter = PersonSegmenter::create();
    if (!segmenter) {
        std::fprintf(stderr, "%s\n", segmenter.error().c_str());
        return 1;
    }

    // Declared before the engine because its parts refer to them: locals are destroyed in reverse
    // order, so the engine goes first.
    CountingSink::Counts sent;
    TickProbe probe;
    EffectCosts effectCosts;
    Engine::Parts parts;
    parts.output = std::make_unique<CountingSink>(sent);
    parts.timer = probe.timerFactory();
    parts.onEffectFrame = [&effectCosts](double cost) { effectCosts.add(cost); };
    CameraCapture::Parts cameraParts;
    cameraParts.segmentation = std::move(*segmenter);
    parts.camera = std::make_unique<CameraCapture>(std::move(cameraParts));
    Engine engine(std::move(parts));
    SyntheticCamera::Painter paint = fakes::drawTestPattern;
    // The painter refers to `photo` rather than owning it, so `photo` has to stay alive and in
    // place while the camera runs.
    if (photo)
        paint = [&photo](const PixelBuffer& buffer, long n) { photo->paint(buffer, n); };
    SyntheticCamera camera(engine.camera(), std::move(paint));
    engine.setBackground(*background);
    // Asking for time 0 gives the vanish now if --at is 0 or less; otherwise it starts as none and
    // is set below.
    engine.setEffects(choices->costume, choices->walker, choices->vanishAt(0), choices->looks);

    const auto start = std::chrono::steady_clock::now();
    const Usage before = Usage::now();
    camera.start();
    engine.start();
    engine.setBroadcasting(true);
    // With --at 3 and --seconds 10 the vanish is switched on at 3 s; with --at 12 it never is.
    // Both sleeps count from `start`, so the first does not lengthen the run.
    if (choices->vanish && choices->at > 0 && choices->at < *seconds) {
        std::this_thread::sleep_until(start + std::chrono::duration<double>(choices->at));
        engine.setEffects(choices->costume, choices->walker, choices->vanish, choices->looks);
    }
    std::this_thread::sleep_until(start + std::chrono::duration<double>(*seconds));
    engine.shutdown();
    camera.stop();
    // Measured after both have stopped, so the rates below divide by the time really taken, not by
    // --seconds.
    const double wall_s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const Usage after = Usage::now();

    std::printf("frames_sent=%ld camera_frames=%ld\n", sent.frames.load(),
                camera.framesDelivered());
    // The frame rate counts `fresh`, not all frames sent. `cores` is CPU seconds per wall second:
    // 5 s of CPU in a 10 s run gives 0.5, and several busy threads can take it above 1.
    std::printf("%s fps=%.2f skipped=%llu effect_p99_ms=%.2f cores=%.3f minor_faults_per_s=%.0f\n",
                probe.summary().c_str(), double(sent.fresh.load()) / wall_s,
                static_cast<unsigned long long>(engine.counters().skippedTicks),
                effectCosts.percentile(0.99), (after.cpu_s - before.cpu_s) / wall_s,
                double(after.minorFaults - before.minorFaults) / wall_s);
    return 0;
}

const ToolCommand::Registration registration(
    "engine",
    "[--seconds N] [--camera PICTURE] [--background …] [--costume C] [--walker W] [--look L]… "
    "[--vanish V [--at S]]  the engine on a synthetic camera (or a photo with camera noise) "
    "with the effects chosen; reports its timing, the frames it made, what the effects cost and "
    "the process's CPU and page faults",
    runEngine);

}  // namespace
}  // namespace tavorix::tool
