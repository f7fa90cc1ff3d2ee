#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "base/MediaTime.h"
#include "base/PixelBuffer.h"
#include "base/Result.h"
#include "playback/MovieError.h"
#include "playback/MovieOutputFile.h"

namespace tavorix {

// Writes one H.264 video track into a QuickTime movie. The movie's timeline starts at the
// session start: a frame appended at source time t is shown at t − sessionStart, and the track
// ends at the time given to `finish`.
// Queue: used by one caller at a time.
class MovieWriter {
public:
    struct Settings {
        int width = 0;
        int height = 0;
        int64_t averageBitRate = 0;  // bits per second, average-bit-rate control
        MediaTime sessionStart = MediaTime::make(0, 1);
        int rotation = 0;  // clockwise degrees a player turns the frames: 0, 90, 180, 270
        // Encoder speed: the x264 preset, its threads, and whether each frame is encoded as it
        // arrives (no look-ahead, no reordering) as live recording needs.
        const char* preset = "veryfast";
        int threads = 1;
        bool lowLatency = true;
        // How the file is laid out while it is written.
        enum class Layout {
            plain,  // the index is written by `finish`: a writer that never finishes leaves
                    // no playable movie
            // Fragments of at most half a second, each written out as it ends, so a process
            // killed while writing leaves a movie playable up to its last whole fragment;
            // `finish` then rewrites the file as a plain movie.
            fragmented,
        };
        Layout layout = Layout::plain;
        MovieOutputFile::Creation creation = MovieOutputFile::Creation::replacing;
    };
    using Result = tavorix::Result<std::unique_ptr<MovieWriter>, MovieError>;
    // Makes a writer for a file; the file exists once this succeeds.
    using Factory = std::function<Result(const QString& path, const Settings& settings)>;

    virtual ~MovieWriter() = default;

    // Encodes one BGRA frame of the settings' size shown from source time `time`. Frames before
    // the session start or not later than the previous one are left out. A failed write of the
    // file is reported by the append that meets it.
    virtual tavorix::Result<void, MovieError> append(const PixelBuffer& pixels, MediaTime time) = 0;
    // Ends the track at source time `end`, completes and closes the file. A writer that is
    // destroyed without finishing leaves an incomplete file behind for its owner to delete.
    virtual tavorix::Result<void, MovieError> finish(MediaTime end) = 0;
};

}  // namespace tavorix
