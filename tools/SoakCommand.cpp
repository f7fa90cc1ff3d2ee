/*
 * Runs the engine on a synthetic camera for a number of minutes and reports memory, stalls and
 * black frames. After the set-up, one loop advances in steps of 5 s, and at each step it may
 * switch the source, change the background or start a recording. A finished recording crosses from
 * the recorder's callback to that loop through a locked mailbox, so the counts and flags of the
 * soak itself stay on one thread and need no lock. Storing a clip happens inside the wait for the
 * next step.
 */
#include <unistd.h>
#include <QDir>
#include <QTemporaryDir>
#include <QtGlobal>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "BackgroundOption.h"
#include "TickProbe.h"
#include "ToolCommand.h"
#include "capture/CameraCapture.h"
#include "engine/Engine.h"
#include "fakes/CountingSink.h"
#include "fakes/SyntheticCamera.h"
#include "library/ClipStore.h"
#include "playback/LoopPlayer.h"
#include "vision/PersonSegmenter.h"

namespace tavorix::tool {
namespace {

using fakes::CountingSink;
using fakes::SyntheticCamera;
using Clock = std::chrono::steady_clock;

// The length of one step. The three counts below are in steps (6 × 5 s = 30 s, 12 × 5 s = 60 s),
// and the 5 in the calculation of steps in runSoak has to change together with this.
constexpr auto switchEvery = std::chrono::seconds(5);
constexpr int backgroundEverySwitches = 6;  // 30 s
constexpr int recordEverySwitches = 12;     // 60 s
constexpr int stepsPerMinute = 12;
constexpr double clipSeconds = 6;
constexpr double fade = 0.5;

const char* usage = "usage: tavorix-tool soak --minutes N [--background none|blur:S|image:FILE]\n";

// The second number in statm is the resident set in pages: 25,600 pages of 4096 bytes are 100 MB.
// If the file cannot be read the result is 0.
double residentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The outcomes of recordings, handed from the recorder's thread to the soak's own.
class Mailbox {
public:
    // The lock is released before the notification, so that the woken thread does not run straight
    // into it.
    void put(ClipRecorder::Result result) {
        {
            std::lock_guard lock(mutex_);
            results_.push_back(std::move(result));
        }
        arrived_.notify_all();
    }
    // The outcomes that have arrived, once there is one; none at the deadline.
    std::vector<ClipRecorder::Result> take(Clock::time_point deadline) {
        std::unique_lock lock(mutex_);
        // The condition is tested before sleeping too: an outcome that came earlier is returned at
        // once, and a spurious wake-up does not end the wait.
        arrived_.wait_until(lock, deadline, [this] { return !results_.empty(); });
        // Empties the box while the lock is held, so an outcome is handed out once.
        return std::exchange(results_, {});
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<ClipRecorder::Result> results_;
};

// The engine on the synthetic camera, driven as the application drives it for a long meeting:
// source switches, background changes, and a new clip recorded, stored and looped every minute.
class Soak {
public:
    Soak(Engine& engine, ClipStore& store, QString scratch, std::vector<Background> backgrounds)
        : engine_(engine),
          store_(store),
          scratch_(std::move(scratch)),
          backgrounds_(std::move(backgrounds)) {}

    // Takes are numbered from 1, so a new recording does not write over the file of an earlier
    // one. The pending count rises here and falls in storeAll.
    void record() {
        const QString path = QDir(scratch_).filePath(QStringLiteral("take-%1.mov").arg(++takes_));
        // Noted at the start, since the background may have changed by the time the clip is
        // stored. One flag is enough as long as recordings do not overlap: they last 6 s and start
        // 60 s apart.
        recordedBackground_ = backgrounds_[background_].kind != Background::Kind::none;
        // The mailbox outlives this object for a recorder that reports after the soak is over.
        engine_.camera().record(path, clipSeconds, [mailbox = mailbox_](ClipRecorder::Result r) {
            mailbox->put(std::move(r));
        });
        ++recordingsPending_;
    }
    // Handles recordings that end until the deadline.
    void waitUntil(Clock::time_point deadline) {
        // take returns as soon as something has come, so the loop goes back to waiting for the
        // rest of the time. A store that begins shortly before the deadline can run past it.
        while (Clock::now() < deadline)
            storeAll(mailbox_->take(deadline));
    }
    void finishRecordings() {
        while (recordingsPending_ > 0) {
            // The 30 s apply to the next outcome, not to all of them together. If nothing comes in
            // that time the wait is given up, so a recorder that stays silent cannot hang the
            // soak.
            auto results = mailbox_->take(Clock::now() + std::chrono::seconds(30));
            if (results.empty())
                break;
            storeAll(std::move(results));
        }
    }
    void nextBackground() {
        background_ = (background_ + 1) % backgrounds_.size();
        engine_.setBackground(backgrounds_[background_]);
    }
    void switchSource() {
        // live_ starts as true, so the first call goes to the loop. The camera is on standby
        // exactly while the loop is chosen.
        live_ = !live_;
        engine_.camera().setStandby(!live_);
        engine_.setMode(live_ ? SourceMode::live : SourceMode::loop);
    }
    long failures() const { return failures_; }

private:
    void storeAll(std::vector<ClipRecorder::Result> results) {
        for (auto& result : results) {
            // Counted for failed recordings as well, because finishRecordings waits for an
            // outcome, not for a success.
            --recordingsPending_;
            store(std::move(result));
        }
    }
    // Moves the clip into the library, loops it, and deletes the clip before it.
    void store(ClipRecorder::Result result) {
        // A failure here, in adding the clip or in opening it counts once and returns before
        // setClip, so the engine keeps the clip it had.
        if (!result) {
            std::fprintf(stderr, "%s\n", qPrintable(result.error().description()));
            ++failures_;
            return;
        }
        ClipStore::Recording recording;
        recording.name = QStringLiteral("Soak");
        recording.duration = result->seconds;
        recording.hasBackground = recordedBackground_;
        auto clip = store_.add(result->url, recording);
        if (!clip) {
            std::fprintf(stderr, "%s\n", qPrintable(clip.error().description));
            ++failures_;
            return;
        }
        // Blocks until the thumbnail is made, so that this work is not still going on when clips
        // are trashed below or memory is measured.
        store_.makeThumbnail(*clip).waitForFinished();
        auto player = LoopPlayer::open(store_.videoPath(*clip), fade);
        if (!player) {
            std::fprintf(stderr, "%s\n", qPrintable(player.error().description));
            ++failures_;
            return;
        }
        // The engine gets the new player before the old clip is trashed, so it is not left with a
        // clip whose file is being taken away.
        engine_.setClip({.player = std::shared_ptr<PictureSource>(std::move(*player)),
                         .hasBackground = recording.hasBackground});
        // Newest first: everything after the new clip goes.
        while (store_.clips().size() > 1) {
            if (!store_.trash(store_.clips().back())) {
                ++failures_;
                break;
            }
        }
        // Without this the trashed clips would pile up on the disk, one a minute. It deletes the
        // whole trash folder under XDG_DATA_HOME, so this class may run only after runSoak has
        // pointed that variable at the scratch folder; otherwise the user's own trash would go.
        QDir(qEnvironmentVariable("XDG_DATA_HOME") + "/Trash").removeRecursively();
    }

    Engine& engine_;
    ClipStore& store_;
    const QString scratch_;
    const std::vector<Background> backgrounds_;
    const std::shared_ptr<Mailbox> mailbox_ = std::make_shared<Mailbox>();
    std::size_t background_ = 0;
    bool live_ = true;
    bool recordedBackground_ = false;
    int takes_ = 0;
    // Recordings started whose outcome has not yet been taken from the mailbox.
    int recordingsPending_ = 0;
    long failures_ = 0;
};

int runSoak(const std::vector<std::string>& arguments) {
    const auto minutes = numberOption(arguments, "minutes", 0);
    const auto chosen = parseBackground(option(arguments, "background", "none"), Engine::size);
    if (!minutes || !(*minutes > 0) || !chosen) {
        std::fprintf(stderr, "%s", usage);
        return 2;
    }
    // Deletes the folder and its contents when it is destroyed. Being declared first, it goes
    // last, after the engine and the store that work in it.
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        std::fprintf(stderr, "Nem sikerült ideiglenes mappát létrehozni.\n");
        return 1;
    }
    // The library and the trash its deleted clips go to both stay inside the scratch folder.
    qputenv("XDG_DATA_HOME", QDir(scratch.path()).filePath("data").toUtf8());
    auto store = ClipStore::open(QDir(scratch.path()).filePath("data/Tavorix/Clips"));
    if (!store) {
        std::fprintf(stderr, "%s\n", qPrintable(store.error().description));
        return 1;
    }
    // Two segmenters, because the engine and the camera each take one over as sole owner.
    auto engineSegmenter = PersonSegmenter::create();
    auto cameraSegmenter = PersonSegmenter::create();
    if (!engineSegmenter || !cameraSegmenter) {
        std::fprintf(
            stderr, "%s\n",
            engineSegmenter ? cameraSegmenter.error().c_str() : engineSegmenter.error().c_str());
        return 1;
    }

    // The chosen background, a still picture, the chosen one again, none; every 30 s the next.
    const PixelBuffer picture = *PixelBuffer::create(1920, 1080, PixelBuffer::Format::BGRA8);
    fakes::drawTestPattern(picture, 40);
    // Steps 6, 12, 18 and 24 move on to the still picture, the chosen one, none, and the chosen
    // one again.
    const std::vector<Background> backgrounds = {
        *chosen, Background::still(Image::fromPixelBuffer(picture)), *chosen, Background::none()};

    Engine::Parts parts;
    TickProbe probe;
    parts.timer = probe.timerFactory();
    // Written by the sink inside the engine and read here, so it is declared before the engine in
    // order to outlive it.
    CountingSink::Counts sent;
    parts.output = std::make_unique<CountingSink>(sent);
    parts.segmentation = std::move(*engineSegmenter);
    CameraCapture::Parts cameraParts;
    cameraParts.segmentation = std::move(*cameraSegmenter);
    parts.camera = std::make_unique<CameraCapture>(std::move(cameraParts));
    Engine engine(std::move(parts));
    long switches = 0;
    // Guards switches, which the engine's callback raises and this function reads at the end.
    std::mutex counting;
    engine.setOnSwitched([&](SourceMode, long) {
        std::lock_guard lock(counting);
        ++switches;
    });

    SyntheticCamera camera(engine.camera());
    Soak soak(engine, **store, scratch.path(), backgrounds);
    engine.setBackground(backgrounds[0]);
    camera.start();
    engine.start();
    engine.setBroadcasting(true);

    // The first clip is recorded live before the clock starts, so that every loop has a clip.
    soak.record();
    soak.finishRecordings();
    const double rssSetUp = residentMegabytes();
    // Taken at step 24, two minutes in, or at the last step of a shorter run. It stays empty when
    // there is no step at all, and the report then falls back on the set-up figure.
    std::optional<double> rssStart;
    // Ten minutes make 120 steps. The fraction is cut off: 0.05 minutes are 3 s and give no step,
    // so just the set-up clip is recorded.
    const int steps = int(*minutes * 60 / 5);
    const auto begin = Clock::now();
    for (int step = 1; step <= steps; ++step) {
        // Counted from the beginning, so that a slow store does not push back the steps after it.
        soak.waitUntil(begin + step * switchEvery);
        // Growth is counted once every background and a recording have been through.
        if (step == std::min(steps, 2 * recordEverySwitches))
            rssStart = residentMegabytes();
        if (step % stepsPerMinute == 0) {
            std::printf(
                "minute=%d rss_mb=%.1f stalls=%ld longest_interval_ms=%ld black_frames=%ld\n",
                step / stepsPerMinute, residentMegabytes(), sent.stalls.load(),
                sent.longestIntervalUs.load() / 1000, sent.black.load());
            std::fflush(stdout);
        }
        // The last step only measures, as no later step would show the effect of another change.
        if (step == steps)
            break;
        soak.switchSource();
        // At step 12 all three actions fall together. The background changes before the recording
        // starts, so record notes the new one; and after an even number of switches the source is
        // live again, so these recordings start from a live camera.
        if (step % backgroundEverySwitches == 0)
            soak.nextBackground();
        if (step % recordEverySwitches == 0)
            soak.record();
    }
    // The last clip is stored before the final memory figure is taken and before the engine and
    // camera stop.
    soak.finishRecordings();
    const double rssEnd = residentMegabytes();
    const Engine::Counters counters = engine.counters();
    engine.shutdown();
    camera.stop();

    std::lock_guard lock(counting);
    const long longestMs = sent.longestIntervalUs.load() / 1000;
    std::printf("%s\n", probe.summary().c_str());
    std::printf(
        "frames_sent=%ld stalls=%ld longest_interval_ms=%ld camera_frames=%ld "
        "camera_frames_dropped=%ld recording_failures=%ld rss_setup_mb=%.1f engine_ticks=%llu "
        "skipped_ticks=%llu dropped_frames=%llu\n",
        sent.frames.load(), sent.stalls.load(), longestMs, camera.framesDelivered(),
        camera.framesDropped(), soak.failures(), rssSetUp,
        static_cast<unsigned long long>(counters.ticks),
        static_cast<unsigned long long>(counters.skippedTicks),
        static_cast<unsigned long long>(counters.droppedFrames));
    // The longest interval is above zero in a smooth run too, so it is given as a stall only if
    // the sink counted one: 40 ms with no stall prints 0.
    std::printf(
        "minutes=%g switches=%ld max_stall_ms=%ld black_frames=%ld rss_start_mb=%.1f "
        "rss_end_mb=%.1f\n",
        *minutes, switches, sent.stalls.load() > 0 ? longestMs : 0L, sent.black.load(),
        rssStart.value_or(rssSetUp), rssEnd);
    return 0;
}

const ToolCommand::Registration registration(
    "soak",
    "--minutes N [--background none|blur:S|image:FILE]  the engine for N minutes on the "
    "synthetic camera: live ↔ loop every 5 s, the next background every 30 s (the chosen one, a "
    "still picture, the chosen one, none), a 6 s clip recorded, stored and looped every minute "
    "with the older one deleted",
    runSoak);

}  // namespace
}  // namespace tavorix::tool
