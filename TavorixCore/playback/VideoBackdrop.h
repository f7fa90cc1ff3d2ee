#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "base/MediaClock.h"
#include "base/Mutex.h"
#include "base/Result.h"
#include "imaging/recipe/Framing.h"
#include "imaging/recipe/Image.h"
#include "imaging/recipe/PictureSource.h"
#include "playback/LoopPlayer.h"
#include "playback/MovieError.h"

namespace tavorix {

// A looping video behind the person: a loop player with a 0.5 s seam fade whose frames are
// scaled to fill the 1920 × 1080 output, framed and softened, handed out one picture per moment
// to the camera queue's compositor and the engine queue alike.
// Thread safety: every field, and the player inside, is guarded by `lock_`; the camera queue,
// the engine queue and the main thread may call at any time.
class VideoBackdrop : public PictureSource {
public:
    static constexpr double seamFade = 0.5;

    using Result = tavorix::Result<std::shared_ptr<VideoBackdrop>, MovieError>;
    using Completion = std::function<void(Result)>;

    // Fails with the loop player's error.
    static Result open(const QString& path, double blur, Framing framing,
                       MediaClock::Source clock = MediaClock::system(),
                       LoopPlayer::Loader loader = LoopPlayer::loadingQueue());
    // `open` on the movie loading queue; `completion` runs there.
    static void create(QString path, double blur, Framing framing, Completion completion,
                       MediaClock::Source clock = MediaClock::system());

    VideoBackdrop(std::unique_ptr<LoopPlayer> player, double blur, Framing framing);

    // The next new picture uses these.
    void set(double blur, Framing framing);

    // A new picture for a time later than the last one asked for; for an equal or earlier time
    // (the other queue's clock reading) the picture already made, or none before the first.
    std::optional<Image> image(double now) override;

private:
    Mutex lock_;
    std::unique_ptr<LoopPlayer> player_ TAVORIX_GUARDED_BY(lock_) TAVORIX_PT_GUARDED_BY(lock_);
    double strength_ TAVORIX_GUARDED_BY(lock_);
    Framing framing_ TAVORIX_GUARDED_BY(lock_);
    double last_ TAVORIX_GUARDED_BY(lock_) = 0;
    std::optional<Image> shown_ TAVORIX_GUARDED_BY(lock_);
};

}  // namespace tavorix
