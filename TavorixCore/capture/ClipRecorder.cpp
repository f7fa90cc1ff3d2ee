#include "capture/ClipRecorder.h"

#include <QFile>
#include <algorithm>
#include <cmath>

#include "base/AppIdentity.h"
#include "capture/ClipLimits.h"
#include "playback/FFmpegMovieWriter.h"

namespace tavorix {

namespace {

// x264's fastest preset, each frame encoded as it arrives: 1080p at 10 Mbit/s encodes in well
// under a frame period on one core, and its movies (no CABAC, no deblocking) decode in about
// half the time of the next preset's, which the loop player needs as much.
constexpr const char* recordingPreset = "ultrafast";

QString orUnknown(const QString& message) {
    return message.isEmpty() ? QStringLiteral("ismeretlen hiba") : message;
}

}  // namespace

QString ClipRecorder::Failure::description() const {
    switch (kind) {
        case Kind::tooShort:
            return QStringLiteral("A felvétel rövidebb 5 másodpercnél, ezért nem lett elmentve.");
        case Kind::writer:
            break;
    }
    return QStringLiteral("Nem sikerült a felvétel mentése: ") + message;
}

int64_t ClipRecorder::bitRate(int width, int height) {
    const int64_t scaled = int64_t(width) * int64_t(height) * 10'000'000 / 2'073'600;
    return std::max<int64_t>(scaled, 2'000'000);
}

ClipRecorder::ClipRecorder(QString url, double seconds, Completion completion)
    : ClipRecorder(std::move(url), seconds, std::move(completion), Options{}) {}

ClipRecorder::ClipRecorder(QString url, double seconds, Completion completion, Options options)
    : url_(std::move(url)),
      limit_(std::clamp(seconds, ClipLimits::minSeconds, ClipLimits::maxSeconds)),
      completion_(std::move(completion)),
      writerFactory_(options.writerFactory ? std::move(options.writerFactory)
                                           : FFmpegMovieWriter::factory()),
      maxPending_(std::max(1, options.maxPendingFrames)),
      queue_(std::string(AppIdentity::bundleIdentifier) + ".recorder") {}

ClipRecorder::~ClipRecorder() {
    if (!finished_)
        cancel();
}

void ClipRecorder::append(const SampleBuffer& sample) {
    if (finished_ || !sample.pixelBuffer())
        return;
    const MediaTime t = sample.presentationTime();
    if (!firstPTS_) {
        if (auto begun = begin(sample.pixelBuffer().width(), sample.pixelBuffer().height(), t);
            !begun) {
            cancel();
            if (completion_)
                completion_(Failure::writer(begun.error()));
            return;
        }
    }
    const double d = t.seconds() - firstPTS_->seconds();
    if (d >= limit_) {
        elapsed_ = limit_;
        finish();
        return;
    }
    if (auto failure = writerFailure()) {
        stopFailed(*failure);
        return;
    }
    elapsed_ = d;
    if (pending_.load() >= maxPending_) {
        ++dropped_;
        return;
    }
    ++pending_;
    queue_.post([this, pixels = sample.pixelBuffer(), t] {
        if (!abandoned_.load() && !writerFailure()) {
            if (auto appended = writer_->append(pixels, t); !appended)
                writerFailed(appended.error());
        }
        --pending_;
    });
}

Result<void, QString> ClipRecorder::begin(int width, int height, MediaTime at) {
    MovieWriter::Settings settings;
    settings.width = width;
    settings.height = height;
    settings.averageBitRate = bitRate(width, height);
    settings.sessionStart = at;
    settings.preset = recordingPreset;
    settings.threads = 1;
    settings.lowLatency = true;
    settings.layout = MovieWriter::Settings::Layout::fragmented;
    settings.creation = MovieOutputFile::Creation::exclusive;
    auto made = writerFactory_(url_, settings);
    if (!made) {
        const MovieError& error = made.error();
        if (error.kind == MovieError::Kind::unsupportedFormat) {
            return QStringLiteral("nem támogatott képformátum");
        }
        if (error.description.isEmpty())
            return QStringLiteral("az író nem indult el");
        return error.description;
    }
    writer_ = std::move(*made);
    started_ = true;
    firstPTS_ = at;
    return {};
}

void ClipRecorder::finish() {
    if (finished_)
        return;
    const double seconds = elapsed_.load();
    if (!started_ || !firstPTS_ || seconds < ClipLimits::minSeconds) {
        cancel();
        if (completion_)
            completion_(Failure::tooShort());
        return;
    }
    finished_ = true;
    // The session ends at firstPTS + elapsed, the elapsed seconds counted in 1/600 s.
    const MediaTime first = *firstPTS_;
    const MediaTime length = MediaTime::fromSeconds(seconds, 600);
    const MediaTime end =
        MediaTime::make(first.value + std::llround(double(length.value) * first.timescale / 600.0),
                        first.timescale);
    queue_.post([this, end, seconds] {
        std::optional<QString> problem = writerFailure();
        if (!problem) {
            if (auto finished = writer_->finish(end); !finished)
                problem = finished.error().description;
        }
        writer_.reset();
        bool discarded = false;
        {
            MutexLock lock(discardLock_);
            discarded = discarded_;
        }
        if (discarded) {
            QFile::remove(url_);
            return;
        }
        if (!problem) {
            if (completion_)
                completion_(Saved{url_, seconds});
            return;
        }
        // The fragments written stay playable: the movie is kept for the user.
        if (completion_)
            completion_(Failure::writer(orUnknown(*problem), url_));
    });
}

void ClipRecorder::stopFailed(const QString& message) {
    finished_ = true;
    abandoned_ = true;
    queue_.post([this] { writer_.reset(); });
    const bool keep = elapsed_.load() >= ClipLimits::minSeconds;
    if (!keep)
        QFile::remove(url_);
    if (completion_)
        completion_(Failure::writer(orUnknown(message), keep ? std::optional(url_) : std::nullopt));
}

void ClipRecorder::cancel() {
    if (finished_) {
        MutexLock lock(discardLock_);
        discarded_ = true;
        return;
    }
    finished_ = true;
    if (started_) {
        abandoned_ = true;
        queue_.post([this] { writer_.reset(); });
    }
    QFile::remove(url_);
}

void ClipRecorder::writerFailed(MovieError error) {
    MutexLock lock(statusLock_);
    if (!failure_)
        failure_ = std::move(error.description);
}

std::optional<QString> ClipRecorder::writerFailure() const {
    MutexLock lock(statusLock_);
    return failure_;
}

}  // namespace tavorix
