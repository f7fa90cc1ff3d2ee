#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "base/MediaClock.h"
#include "base/PixelBuffer.h"
#include "base/Result.h"
#include "imaging/Image.h"
#include "imaging/PictureSource.h"
#include "playback/MovieAsset.h"
#include "playback/MovieError.h"

namespace tavorix {

// Plays the video track of a movie endlessly: asked for the picture at a clock time, it answers
// with the frame for that moment, and near the end of each pass it cross-fades into the start
// of the next. It has no timer and no thread: each request decodes only the frames between the
// previous request and now, and the player pauses by itself while nobody asks (a gap of more
// than a second, or a clock going back, does not advance it). Two passes are open at a time, so
// the seam costs no waiting.
// Queue: no lock; used by one caller at a time (the engine queue for the clip, the video
// backdrop's lock for a background). Creation runs before the player is handed over.
class LoopPlayer : public PictureSource {
public:
    using Result = tavorix::Result<std::unique_ptr<LoopPlayer>, MovieError>;
    using Completion = std::function<void(Result)>;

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
                       MediaClock::Source clock = MediaClock::system());
    static Result open(std::shared_ptr<const MovieAsset> asset, double fade,
                       MediaClock::Source clock = MediaClock::system());
    // `open` on the movie loading queue; `completion` runs there.
    static void create(QString path, double fade, Completion completion,
                       MediaClock::Source clock = MediaClock::system());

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
    using PassResult = tavorix::Result<std::unique_ptr<Pass>, MovieError>;

    LoopPlayer(std::shared_ptr<const MovieAsset> asset, double fade);
    PassResult openPass(double start) const;
    void report(const MovieError& error);

    const std::shared_ptr<const MovieAsset> asset_;
    const double origin_;
    const double duration_;
    const double fade_;
    std::unique_ptr<Pass> active_;
    std::unique_ptr<Pass> upcoming_;
    double offset_ = 0;  // clock time minus player time
    std::optional<double> last_;
    bool reported_ = false;
};

}  // namespace tavorix
