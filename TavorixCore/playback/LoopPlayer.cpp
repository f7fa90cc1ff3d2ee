#include "playback/LoopPlayer.h"

#include <algorithm>
#include <deque>
#include <limits>

#include "base/AppIdentity.h"
#include "base/Logging.h"
#include "base/Mutex.h"
#include "base/SerialQueue.h"
#include "playback/FFmpegMovie.h"

namespace tavorix {

namespace {

constexpr double shortestTrack = 0.2;
constexpr double pauseGap = 1.0;
// A frame due at most this much after the asked time is shown already.
constexpr double earlyFrame = 0.002;
// Frames a request decodes itself before it leaves the rest of the way to the loader.
constexpr int ownDecodes = 2;

// The frames of a playing clip are decoded here, so it runs at the priority of the queues that
// show them.
SerialQueue& movieQueue() {
    static SerialQueue queue(std::string(AppIdentity::bundleIdentifier) + ".movies",
                             SerialQueue::Priority::UserInteractive);
    return queue;
}

}  // namespace

// One sequential read through the track, shown from player time `start` (set when the pass is
// taken into use). The frames after the next are decoded ahead by the loader, a few at a time,
// so that a request mostly takes frames already made. When none is ready the request decodes
// it itself, unless the loader is decoding at that moment: then the pass keeps showing its
// frame and takes the next one at a later request, so that a request never waits for the
// loader. A request far behind (the clip was off screen for under a second) decodes two frames
// and leaves the rest of the way to the loader, which keeps only the frames still to be shown.
class LoopPlayer::Pass {
public:
    Pass(std::unique_ptr<MovieReader> reader, double origin)
        : feed_(std::make_shared<Feed>(std::move(reader), origin)) {}

    // Reads the first frame, which the pass shows from its start; the reader's error when that
    // fails. A track without any decodable frame gives a pass that shows nothing.
    tavorix::Result<void, MovieError> begin() {
        next_ = feed_->take().frame;
        if (auto failure = feed_->failure())
            return *failure;
        if (next_)
            current_ = next_->pixels;
        return {};
    }

    double start() const { return start_; }
    void setStart(double start) { start_ = start; }
    // The reader has failed and every frame before the failure has been shown.
    bool failed() const { return !next_ && feed_->drainedByFailure(); }

    // The newest frame due at most 2 ms after pass time x, the last one once the track ends;
    // an earlier one while the loader is still decoding the way to x.
    std::optional<PixelBuffer> frame(double x, const Loader& loader) {
        int decoded = 0;
        for (;;) {
            if (!next_) {
                if (decoded == ownDecodes)
                    decodeAhead(loader, x);
                auto taken = feed_->take();
                if (!taken.frame)
                    break;
                decoded += taken.decoded ? 1 : 0;
                next_ = std::move(taken.frame);
            }
            if (!(x + earlyFrame >= next_->time))
                break;
            current_ = std::move(next_->pixels);
            next_.reset();
        }
        return current_;
    }

    // Has the loader decode the frames after the next, unless it is at it already or they are
    // made; those a request at pass time `until` passes over are not kept.
    void decodeAhead(const Loader& loader,
                     double until = -std::numeric_limits<double>::infinity()) {
        if (!feed_->claimRefill())
            return;
        loader([feed = feed_, until] { feed->refill(until); });
    }

private:
    struct Next {
        double time;  // from the track's start
        PixelBuffer pixels;
    };

    // The reader and the frames decoded ahead. While `refilling_` is set the loader's work owns
    // the reader and decodes without holding the lock; otherwise the requests' thread does.
    class Feed {
    public:
        static constexpr std::size_t depth = 2;

        struct Taken {
            std::optional<Next> frame;  // none at the end, or while the loader is decoding
            bool decoded = false;       // by this call
        };

        Feed(std::unique_ptr<MovieReader> reader, double origin)
            : reader_(std::move(reader)), origin_(origin) {}

        // The frame after the ones taken before: decoded ahead, or decoded now when the loader
        // is not at work.
        Taken take() {
            const MutexLock guard(lock_);
            if (!ready_.empty()) {
                Taken taken{std::move(ready_.front())};
                ready_.pop_front();
                return taken;
            }
            if (refilling_ || ended_)
                return {};
            auto frame = reader_->next();
            if (!frame) {
                end();
                return {};
            }
            return {Next{frame->time - origin_, std::move(frame->pixels)}, true};
        }
        std::optional<MovieError> failure() const {
            const MutexLock guard(lock_);
            return failure_;
        }
        bool drainedByFailure() const {
            const MutexLock guard(lock_);
            return ready_.empty() && failure_.has_value();
        }
        // True when the loader should refill (it is not at it and there is room); the reader is
        // then the loader's until the refill ends.
        bool claimRefill() {
            const MutexLock guard(lock_);
            if (refilling_ || ended_ || ready_.size() >= depth)
                return false;
            refilling_ = true;
            return true;
        }
        // Decodes until `depth` frames wait or the track ends, dropping each frame that is
        // followed by one due by time `until`; the loader's work.
        void refill(double until) {
            for (;;) {
                {
                    const MutexLock guard(lock_);
                    if (ended_ || ready_.size() >= depth) {
                        refilling_ = false;
                        return;
                    }
                }
                auto frame = reader_->next();
                const MutexLock guard(lock_);
                if (!frame) {
                    end();
                    refilling_ = false;
                    return;
                }
                ready_.push_back(Next{frame->time - origin_, std::move(frame->pixels)});
                while (ready_.size() > 1 && until + earlyFrame >= ready_[1].time)
                    ready_.pop_front();
            }
        }

    private:
        void end() TAVORIX_REQUIRES(lock_) {
            ended_ = true;
            failure_ = reader_->failure();
        }

        mutable Mutex lock_;
        // Used under the lock, or by the loader alone while it refills.
        const std::unique_ptr<MovieReader> reader_;
        const double origin_;
        std::deque<Next> ready_ TAVORIX_GUARDED_BY(lock_);
        bool ended_ TAVORIX_GUARDED_BY(lock_) = false;  // no more frames: the end or a failure
        std::optional<MovieError> failure_ TAVORIX_GUARDED_BY(lock_);
        bool refilling_ TAVORIX_GUARDED_BY(lock_) = false;
    };

    const std::shared_ptr<Feed> feed_;
    double start_ = 0;
    std::optional<PixelBuffer> current_;
    std::optional<Next> next_;
};

// A pass being opened by the loader: its result once the work is done.
struct LoopPlayer::Opening {
    Mutex lock;
    std::optional<PassResult> result TAVORIX_GUARDED_BY(lock);
};

LoopPlayer::Result LoopPlayer::open(const QString& path, double fade, MediaClock::Source clock,
                                    Loader loader) {
    auto movie = FFmpegMovie::open(path);
    if (!movie)
        return movie.error();
    return open(std::shared_ptr<const MovieAsset>(std::move(*movie)), fade, std::move(clock),
                std::move(loader));
}

LoopPlayer::Result LoopPlayer::open(std::shared_ptr<const MovieAsset> asset, double fade,
                                    MediaClock::Source clock, Loader loader) {
    if (!asset || !(asset->track().duration > shortestTrack))
        return MovieError::corruptFile();
    std::unique_ptr<LoopPlayer> player(new LoopPlayer(std::move(asset), fade, std::move(loader)));
    player->prime(clock());
    return player;
}

LoopPlayer::Loader LoopPlayer::loadingQueue() {
    return [](std::function<void()> work) { movieQueue().post(std::move(work)); };
}

void LoopPlayer::create(QString path, double fade, Completion completion,
                        MediaClock::Source clock) {
    movieQueue().post([path = std::move(path), fade, completion = std::move(completion),
                       clock = std::move(clock)] { completion(open(path, fade, clock)); });
}

LoopPlayer::LoopPlayer(std::shared_ptr<const MovieAsset> asset, double fade, Loader loader)
    : asset_(std::move(asset)),
      origin_(asset_->track().start),
      duration_(asset_->track().duration),
      fade_(std::min(duration_ * 0.25, std::max(0.0, fade))),
      loader_(std::move(loader)) {}

LoopPlayer::~LoopPlayer() = default;

LoopPlayer::PassResult LoopPlayer::openPass(const MovieAsset& asset, double origin) {
    auto reader = asset.makeReader();
    if (!reader)
        return reader.error();
    auto pass = std::make_unique<Pass>(std::move(*reader), origin);
    if (auto begun = pass->begin(); !begun)
        return begun.error();
    return pass;
}

void LoopPlayer::prime(double now) {
    auto active = openPass(*asset_, origin_);
    if (active) {
        active_ = std::move(*active);
        active_->setStart(now);
        auto upcoming = openPass(*asset_, origin_);
        if (upcoming) {
            upcoming_ = std::move(*upcoming);
            upcoming_->setStart(now + period());
        } else {
            report(upcoming.error());
        }
    } else {
        report(active.error());
    }
    picture(now);
}

void LoopPlayer::startOpening(std::shared_ptr<Opening>& opening) {
    if (opening)
        return;
    opening = std::make_shared<Opening>();
    loader_([opening, asset = asset_, origin = origin_] {
        auto pass = openPass(*asset, origin);
        const MutexLock guard(opening->lock);
        opening->result = std::move(pass);
    });
}

std::optional<LoopPlayer::PassResult> LoopPlayer::opened(std::shared_ptr<Opening>& opening) {
    startOpening(opening);
    std::optional<PassResult> result;
    {
        const MutexLock guard(opening->lock);
        result = std::move(opening->result);
    }
    if (result)
        opening.reset();
    return result;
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
        activeOpening_.reset();
        upcomingOpening_.reset();
    }
    if (!active_) {
        auto pass = opened(activeOpening_);
        if (!pass)
            return std::nullopt;
        if (!*pass) {
            report(pass->error());
            return std::nullopt;
        }
        active_ = std::move(**pass);
        active_->setStart(t);
    }
    if (!upcoming_) {
        if (auto pass = opened(upcomingOpening_)) {
            if (!*pass) {
                report(pass->error());
                return std::nullopt;
            }
            upcoming_ = std::move(**pass);
            upcoming_->setStart(active_->start() + period());
        }
    }
    // The pass after the next is wanted only a period from now: the loader opens it meanwhile.
    if (upcoming_ && t - active_->start() >= duration_) {
        active_ = std::move(upcoming_);
        startOpening(upcomingOpening_);
    }

    auto frame = active_->frame(t - active_->start(), loader_);
    std::optional<PixelBuffer> toward;
    const double u = t - active_->start() - period();
    if (fade_ > 0 && u > 0 && upcoming_)
        toward = upcoming_->frame(u, loader_);
    // What the next requests show is decoded between them, away from the caller.
    active_->decodeAhead(loader_);
    if (upcoming_)
        upcoming_->decodeAhead(loader_);
    if (!frame)
        return std::nullopt;
    if (toward)
        return Picture{*frame, *toward, u / fade_};
    return Picture{*frame, std::nullopt, 0};
}

}  // namespace tavorix
