#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "playback/MovieAsset.h"

namespace tavorix::fakes {

// A movie without a file: frame i is a 2 × 2 buffer whose first byte holds i, shown at
// times[i]. Readers can be told to fail after some frames, and the asset to refuse readers.
class FakeMovie : public MovieAsset {
public:
    struct Control {
        std::mutex mutex;
        int readersMade = 0;
        int framesRead = 0;
        int refuseReaders = 0;  // the next this many readers cannot be made
        int failAfter = -1;     // readers fail on reading a frame index ≥ this (−1: never)
        std::vector<PixelBuffer> frames;  // every frame read, to see which ones are still held
    };

    FakeMovie(VideoTrack track, std::vector<double> times)
        : track_(track), times_(std::move(times)), control_(std::make_shared<Control>()) {}

    static std::shared_ptr<FakeMovie> regular(int count, double fps = 30, double start = 0) {
        std::vector<double> times;
        for (int i = 0; i < count; ++i)
            times.push_back(start + i / fps);
        return std::make_shared<FakeMovie>(VideoTrack{start, count / fps, 2, 2, 0}, times);
    }

    const VideoTrack& track() const override { return track_; }
    ReaderResult makeReader() const override {
        std::lock_guard lock(control_->mutex);
        ++control_->readersMade;
        if (control_->refuseReaders > 0) {
            --control_->refuseReaders;
            return MovieError{MovieError::Kind::system, "nincs meg a lemez"};
        }
        return std::unique_ptr<MovieReader>(new Reader(*this));
    }

    Control& control() const { return *control_; }

    static int number(const PixelBuffer& frame) { return frame.data()[0]; }

private:
    class Reader : public MovieReader {
    public:
        explicit Reader(const FakeMovie& movie) : times_(movie.times_), control_(movie.control_) {}
        std::optional<Frame> next() override {
            if (failure_ || index_ >= times_.size())
                return std::nullopt;
            PixelBuffer pixels = *PixelBuffer::create(2, 2, PixelBuffer::Format::BGRA8);
            pixels.data()[0] = uint8_t(index_);
            {
                std::lock_guard lock(control_->mutex);
                if (control_->failAfter >= 0 && int(index_) >= control_->failAfter) {
                    failure_ = MovieError{MovieError::Kind::system, "olvasási hiba"};
                    return std::nullopt;
                }
                ++control_->framesRead;
                control_->frames.push_back(pixels);
            }
            return Frame{times_[index_++], pixels};
        }
        std::optional<MovieError> failure() const override { return failure_; }

    private:
        const std::vector<double> times_;  // its own, as a real reader outlives its movie
        std::shared_ptr<Control> control_;
        std::size_t index_ = 0;
        std::optional<MovieError> failure_;
    };

    const VideoTrack track_;
    const std::vector<double> times_;
    const std::shared_ptr<Control> control_;
};

}  // namespace tavorix::fakes
