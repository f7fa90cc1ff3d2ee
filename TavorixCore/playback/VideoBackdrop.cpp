#include "playback/VideoBackdrop.h"

namespace tavorix {

VideoBackdrop::Result VideoBackdrop::open(const QString& path, double blur, Framing framing,
                                          MediaClock::Source clock, LoopPlayer::Loader loader) {
    auto player = LoopPlayer::open(path, seamFade, std::move(clock), std::move(loader));
    if (!player)
        return player.error();
    return std::make_shared<VideoBackdrop>(std::move(*player), blur, framing);
}

void VideoBackdrop::create(QString path, double blur, Framing framing, Completion completion,
                           MediaClock::Source clock) {
    LoopPlayer::create(
        std::move(path), seamFade,
        [blur, framing, completion = std::move(completion)](LoopPlayer::Result player) {
            if (!player) {
                completion(player.error());
                return;
            }
            completion(std::make_shared<VideoBackdrop>(std::move(*player), blur, framing));
        },
        std::move(clock));
}

VideoBackdrop::VideoBackdrop(std::unique_ptr<LoopPlayer> player, double blur, Framing framing)
    : player_(std::move(player)), strength_(blur), framing_(framing) {}

void VideoBackdrop::set(double blur, Framing framing) {
    MutexLock lock(lock_);
    strength_ = blur;
    framing_ = framing;
}

std::optional<Image> VideoBackdrop::image(double now) {
    MutexLock lock(lock_);
    if (!(now > last_))
        return shown_;
    last_ = now;
    auto picture = player_->image(now);
    if (!picture)
        return shown_;
    Image framed = framing_.apply(picture->aspectFill(outputSize));
    if (strength_ > 0)
        framed = framed.softened(strength_);
    shown_ = framed;
    return framed;
}

}  // namespace tavorix
