#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "base/MediaClock.h"
#include "base/Result.h"
#include "imaging/Framing.h"
#include "imaging/Image.h"
#include "imaging/PictureSource.h"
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
                       MediaClock::Source clock = MediaClock::system());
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
    std::mutex lock_;
    std::unique_ptr<LoopPlayer> player_;  // guarded by lock_
    double strength_;                     // guarded by lock_
    Framing framing_;                     // guarded by lock_
    double last_ = 0;                     // guarded by lock_
    std::optional<Image> shown_;          // guarded by lock_
};

}  // namespace tavorix
