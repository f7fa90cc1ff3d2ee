#include "playback/LoopPlayer.h"

#include <algorithm>

#include "base/AppIdentity.h"
#include "base/Logging.h"
#include "base/SerialQueue.h"
#include "playback/FFmpegMovie.h"

namespace tavorix {

namespace {

constexpr double shortestTrack = 0.2;
constexpr double pauseGap = 1.0;
// A frame due at most this much after the asked time is shown already.
constexpr double earlyFrame = 0.002;

SerialQueue& loadingQueue() {
    static SerialQueue queue(std::string(AppIdentity::bundleIdentifier) + ".movies",
                             SerialQueue::Priority::Utility);
    return queue;
}

}  // namespace

// One sequential read through the track, shown from player time `start`.
class LoopPlayer::Pass {
public:
    Pass(std::unique_ptr<MovieReader> reader, double origin, double start)
        : reader_(std::move(reader)), origin_(origin), start_(start) {}

    // Reads the first frame; the error when there is none to show.
    std::optional<MovieError> begin() {
        readAhead();
        if (auto failure = reader_->failure())
            return failure;
        if (!next_)
            return MovieError::corruptFile();
        current_ = next_->pixels;
        return std::nullopt;
    }

    double start() const { return start_; }
    bool failed() const { return reader_->failure().has_value(); }

    // The newest frame due at most 2 ms after pass time x; the last one once the track ends.
    std::optional<PixelBuffer> frame(double x) {
        while (next_ && x + earlyFrame >= next_->time) {
            current_ = std::move(next_->pixels);
            readAhead();
        }
        return current_;
    }

private:
    struct Next {
        double time;  // from the track's start
        PixelBuffer pixels;
    };

    void readAhead() {
        next_.reset();
        if (auto frame = reader_->next())
            next_ = Next{frame->time - origin_, std::move(frame->pixels)};
    }

    const std::unique_ptr<MovieReader> reader_;
    const double origin_;
    const double start_;
    std::optional<PixelBuffer> current_;
    std::optional<Next> next_;
};

LoopPlayer::Result LoopPlayer::open(const QString& path, double fade, MediaClock::Source clock) {
    auto movie = FFmpegMovie::open(path);
    if (!movie)
        return movie.error();
    return open(std::shared_ptr<const MovieAsset>(std::move(*movie)), fade, std::move(clock));
}

LoopPlayer::Result LoopPlayer::open(std::shared_ptr<const MovieAsset> asset, double fade,
                                    MediaClock::Source clock) {
    if (!asset || !(asset->track().duration > shortestTrack))
        return MovieError::corruptFile();
    std::unique_ptr<LoopPlayer> player(new LoopPlayer(std::move(asset), fade));
    player->picture(clock());
    return player;
}

void LoopPlayer::create(QString path, double fade, Completion completion,
                        MediaClock::Source clock) {
    loadingQueue().post([path = std::move(path), fade, completion = std::move(completion),
                         clock = std::move(clock)] { completion(open(path, fade, clock)); });
}

LoopPlayer::LoopPlayer(std::shared_ptr<const MovieAsset> asset, double fade)
    : asset_(std::move(asset)),
      origin_(asset_->track().start),
      duration_(asset_->track().duration),
      fade_(std::min(duration_ * 0.25, std::max(0.0, fade))) {}

LoopPlayer::~LoopPlayer() = default;

LoopPlayer::PassResult LoopPlayer::openPass(double start) const {
    auto reader = asset_->makeReader();
    if (!reader)
        return reader.error();
    auto pass = std::make_unique<Pass>(std::move(*reader), origin_, start);
    if (auto error = pass->begin())
        return *error;
    return pass;
}

void LoopPlayer::report(const MovieError& error) {
    if (reported_)
        return;
    reported_ = true;
    logPlain(QStringLiteral("Tavorix: a klip nem olvasható: ") + error.description);
}

std::optional<Image> LoopPlayer::image(double now) {
    auto shown = picture(now);
    if (!shown)
        return std::nullopt;
    const Image frame = Image::fromPixelBuffer(shown->frame);
    if (!shown->toward)
        return frame;
    return frame.dissolve(Image::fromPixelBuffer(*shown->toward), shown->progress);
}

std::optional<LoopPlayer::Picture> LoopPlayer::picture(double now) {
    if (last_ && (now < *last_ || now - *last_ > pauseGap))
        offset_ += now - *last_;
    last_ = now;
    const double t = now - offset_;

    if ((active_ && active_->failed()) || (upcoming_ && upcoming_->failed())) {
        active_.reset();
        upcoming_.reset();
    }
    const auto replace = [this](std::unique_ptr<Pass>& pass, double start) {
        auto opened = openPass(start);
        if (!opened) {
            report(opened.error());
            return false;
        }
        pass = std::move(*opened);
        return true;
    };
    if (!active_ && !replace(active_, t))
        return std::nullopt;
    if (!upcoming_ && !replace(upcoming_, active_->start() + period()))
        return std::nullopt;
    if (t - active_->start() >= duration_) {
        active_ = std::move(upcoming_);
        if (!replace(upcoming_, active_->start() + period()))
            return std::nullopt;
    }

    auto frame = active_->frame(t - active_->start());
    if (!frame)
        return std::nullopt;
    if (fade_ > 0) {
        const double u = t - active_->start() - period();
        if (u > 0 && upcoming_) {
            if (auto toward = upcoming_->frame(u))
                return Picture{*frame, *toward, u / fade_};
        }
    }
    return Picture{*frame, std::nullopt, 0};
}

}  // namespace tavorix
