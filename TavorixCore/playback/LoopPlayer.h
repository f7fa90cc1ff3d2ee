#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "base/MediaClock.h"
#include "base/PixelBuffer.h"
#include "base/Result.h"
#include "imaging/recipe/Image.h"
#include "imaging/recipe/PictureSource.h"
#include "playback/MovieAsset.h"
#include "playback/MovieError.h"

namespace tavorix {

// Plays the video track of a movie endlessly: asked for the picture at a clock time, it answers
// with the frame for that moment, and near the end of each pass it cross-fades into the start
// of the next. It has no timer and no thread: only the frames between the previous request and
// now are decoded (more than two of them by the loader, while the request shows its frame a
// little longer), and the player pauses by itself while nobody asks (a gap of more than a
// second, or a clock going back, does not advance it). Two passes are open at a time, so
// the seam costs no waiting. A request never opens a file: the pass after the next one, and the
// passes of a restart after a read failure, are opened by the loader (the movie loading queue)
// and taken up by the first request after they are ready.
// Queue: no lock; used by one caller at a time (the engine queue for the clip, the video
// backdrop's lock for a background). Creation runs before the player is handed over; the
// loader's work touches only the movie and its own result.
class LoopPlayer : public PictureSource {
public:
    using Result = tavorix::Result<std::unique_ptr<LoopPlayer>, MovieError>;
    using Completion = std::function<void(Result)>;
    // Runs work away from the caller, later, on another thread.
    using Loader = std::function<void(std::function<void()> work)>;

    // What the player shows at a moment: a frame, during the fade dissolving toward the next
    // pass's frame.
    struct Picture {
        PixelBuffer frame;
        std::optional<PixelBuffer> toward;
        double progress = 0;  // of the dissolve toward `toward`
    };

    // Opens the movie and primes the player at the clock's time, so that the first real request
    // is served at once. Fails with the movie's error, or with the corrupt-file error for a
    // track of 0.2 s or less. `fade` is clamped to [0, duration / 4].
    static Result open(const QString& path, double fade,
                       MediaClock::Source clock = MediaClock::system(),
                       Loader loader = loadingQueue());
    static Result open(std::shared_ptr<const MovieAsset> asset, double fade,
                       MediaClock::Source clock = MediaClock::system(),
                       Loader loader = loadingQueue());
    // `open` on the movie loading queue; `completion` runs there.
    static void create(QString path, double fade, Completion completion,
                       MediaClock::Source clock = MediaClock::system());

    // The movie loading queue, a serial queue.
    static Loader loadingQueue();

    ~LoopPlayer() override;
    LoopPlayer(const LoopPlayer&) = delete;
    LoopPlayer& operator=(const LoopPlayer&) = delete;

    std::optional<Image> image(double now) override;
    // The frames behind `image`.
    std::optional<Picture> picture(double now);

    double duration() const { return duration_; }
    double fade() const { return fade_; }
    // From the start of one pass to the start of the next.
    double period() const { return duration_ - fade_; }

private:
    class Pass;
    struct Opening;
    using PassResult = tavorix::Result<std::unique_ptr<Pass>, MovieError>;

    LoopPlayer(std::shared_ptr<const MovieAsset> asset, double fade, Loader loader);
    static PassResult openPass(const MovieAsset& asset, double origin);
    // Opens both passes on the caller's thread, then serves `now`.
    void prime(double now);
    // Hands the opening of a pass to the loader, unless one is under way.
    void startOpening(std::shared_ptr<Opening>& opening);
    // The pass opened by the loader, once it is ready; the opening is started when there is none.
    std::optional<PassResult> opened(std::shared_ptr<Opening>& opening);
    void report(const MovieError& error);

    const std::shared_ptr<const MovieAsset> asset_;
    const double origin_;
    const double duration_;
    const double fade_;
    const Loader loader_;
    std::unique_ptr<Pass> active_;
    std::unique_ptr<Pass> upcoming_;
    std::shared_ptr<Opening> activeOpening_;
    std::shared_ptr<Opening> upcomingOpening_;
    double offset_ = 0;  // clock time minus player time
    std::optional<double> last_;
    bool reported_ = false;
};

}  // namespace tavorix
