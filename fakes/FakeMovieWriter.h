#pragma once

#include <QFile>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "base/MediaTime.h"
#include "playback/MovieError.h"
#include "playback/MovieWriter.h"

namespace tavorix::fakes {

// A movie writer that encodes nothing: it records what it is asked, can refuse to be made or fail
// an append or its finish, and can be held at a gate (appends and the finish wait while it is
// closed). Its factory leaves a short file at the path, as a real writer's half-written movie.
// Thread safety: any thread. The writer changes `State` under its mutex; a test reads the
// fields once the recorder has reported, or through the locking helpers.
class FakeMovieWriter : public MovieWriter {
public:
    struct Frame {
        double seconds = 0;  // its host time
        int width = 0;
        friend bool operator==(const Frame&, const Frame&) = default;
    };
    struct State {
        std::mutex mutex;
        std::condition_variable opened;
        bool gateOpen = true;
        std::vector<MovieWriter::Settings> made;
        std::vector<Frame> frames;
        std::optional<MediaTime> finishedAt;
        std::optional<MovieError> refuse;  // the factory fails with this
        int failAppendAt = -1;             // the append of this frame number fails (−1: none)
        std::optional<MovieError> finishError;

        // Closes or opens the gate.
        void setGate(bool open) {
            std::lock_guard lock(mutex);
            gateOpen = open;
            opened.notify_all();
        }
        std::size_t frameCount() {
            std::lock_guard lock(mutex);
            return frames.size();
        }
        void passGate() {
            std::unique_lock lock(mutex);
            opened.wait(lock, [this] { return gateOpen; });
        }
    };

    explicit FakeMovieWriter(std::shared_ptr<State> state) : state_(std::move(state)) {}

    static MovieWriter::Factory factory(const std::shared_ptr<State>& state) {
        return [state](const QString& path, const MovieWriter::Settings& settings) -> Result {
            {
                std::lock_guard lock(state->mutex);
                state->made.push_back(settings);
                if (state->refuse)
                    return *state->refuse;
            }
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write("partial");
            return std::unique_ptr<MovieWriter>(new FakeMovieWriter(state));
        };
    }

    tavorix::Result<void, MovieError> append(const PixelBuffer& pixels, MediaTime time) override {
        state_->passGate();
        std::lock_guard lock(state_->mutex);
        if (int(state_->frames.size()) == state_->failAppendAt)
            return MovieError{MovieError::Kind::system, "betelt a lemez"};
        state_->frames.push_back({time.seconds(), pixels.width()});
        return {};
    }
    tavorix::Result<void, MovieError> finish(MediaTime end) override {
        state_->passGate();
        std::lock_guard lock(state_->mutex);
        state_->finishedAt = end;
        if (state_->finishError)
            return *state_->finishError;
        return {};
    }

private:
    std::shared_ptr<State> state_;
};

}  // namespace tavorix::fakes
