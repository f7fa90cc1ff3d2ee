#pragma once

#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "base/MediaTime.h"
#include "base/Mutex.h"
#include "base/Result.h"
#include "base/SampleBuffer.h"
#include "base/SerialQueue.h"
#include "playback/MovieWriter.h"

namespace tavorix {

// Writes one clip movie (H.264 in QuickTime) from the processed camera frames of a recording,
// until its length limit or `finish`, and reports the file and its length or a failure. The
// file is made exclusively, with mode 0600, and written in fragments, so a process killed
// while recording leaves a movie playable up to half a second before; the saved clip is a plain
// movie. Clips shorter than five seconds are thrown away, and so is a cancelled recording. A
// write that fails stops the recording at once; the movie then keeps what reached the file when
// that is five seconds or more, and the failure says where it is.
//
// Queues: `append`, `finish` and `cancel` run on the capture queue, which owns every field not
// named otherwise. Encoding runs on the recorder's own writer queue ("….recorder"), which owns
// the writer once it is made; `append` only hands a frame over, and drops it when the writer
// is still busy with earlier ones, so the capture queue never waits. `discarded_` is guarded by
// `discardLock_`; the writer's state and the frame counters are atomics. `completion` runs on
// the capture queue (failures found there) or on the writer queue (the outcome of a finish):
// do not destroy the recorder from inside it.
class ClipRecorder {
public:
    // The recorder's own failures, with the text the user sees.
    struct Failure {
        enum class Kind { writer, tooShort };
        Kind kind = Kind::writer;
        QString message;  // writer: what went wrong
        // writer: the movie left in place with the frames written before the failure.
        std::optional<QString> kept;

        static Failure writer(QString message, std::optional<QString> kept = std::nullopt) {
            return {Kind::writer, std::move(message), std::move(kept)};
        }
        static Failure tooShort() { return {Kind::tooShort, {}, {}}; }
        QString description() const;
    };
    struct Saved {
        QString url;
        double seconds = 0;
    };
    using Result = tavorix::Result<Saved, Failure>;
    using Completion = std::function<void(Result)>;

    struct Options {
        MovieWriter::Factory writerFactory;  // none: the FFmpeg writer
        // Frames handed over but not yet encoded, beyond which new frames are dropped.
        int maxPendingFrames = 3;
    };

    // Nothing is made on disk until the first frame. `seconds` is clamped to [5, 180].
    ClipRecorder(QString url, double seconds, Completion completion);
    ClipRecorder(QString url, double seconds, Completion completion, Options options);
    // A recording still running is cancelled; a finish under way completes first.
    ~ClipRecorder();
    ClipRecorder(const ClipRecorder&) = delete;
    ClipRecorder& operator=(const ClipRecorder&) = delete;

    void append(const SampleBuffer& sample);
    void finish();
    void cancel();
    // Returns once the frames handed over so far are written, and a finish under way is done.
    void sync() {
        queue_.sync([] {});
    }

    const QString& url() const { return url_; }
    double limit() const { return limit_; }
    // Seconds recorded so far: the time of the last frame taken, after the first. Readable from
    // any thread.
    double elapsed() const { return elapsed_.load(); }
    // Whether the writer would take a frame now.
    bool isReadyForMoreFrames() const { return pending_.load() < maxPending_; }
    std::uint64_t droppedFrames() const { return dropped_.load(); }

    // w × h × 10 000 000 / 2 073 600 bit/s, truncated, at least 2 000 000.
    static int64_t bitRate(int width, int height);

private:
    // Makes the writer; the failure message when it cannot be made.
    tavorix::Result<void, QString> begin(int width, int height, MediaTime at);
    void writerFailed(MovieError error);
    // After a failed write: takes no more frames and reports, keeping the movie when it is long
    // enough to be a clip.
    void stopFailed(const QString& message);
    std::optional<QString> writerFailure() const;

    const QString url_;
    const double limit_;
    const Completion completion_;
    const MovieWriter::Factory writerFactory_;
    const int maxPending_;

    std::optional<MediaTime> firstPTS_;
    bool started_ = false;  // a writer was made
    bool finished_ = false;
    std::atomic<double> elapsed_{0};
    std::atomic<int> pending_{0};
    std::atomic<std::uint64_t> dropped_{0};

    Mutex discardLock_;
    bool discarded_ TAVORIX_GUARDED_BY(discardLock_) = false;

    // Written on the writer queue, read by `append` on the capture queue.
    mutable Mutex statusLock_;
    std::optional<QString> failure_ TAVORIX_GUARDED_BY(statusLock_);
    std::atomic<bool> abandoned_{false};  // set by cancel: the writer queue drops its work

    std::unique_ptr<MovieWriter> writer_;  // writer queue only, after `begin`
    SerialQueue queue_;                    // last: it drains before the fields above go
};

}  // namespace tavorix
