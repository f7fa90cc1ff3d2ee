#pragma once

#include <memory>

#include "base/Result.h"
#include "playback/MovieError.h"
#include "playback/MovieReader.h"
#include "playback/VideoTrack.h"

namespace tavorix {

// An opened movie with a video track, from which independent forward readers are made.
// Thread safety: const and callable from any thread.
class MovieAsset {
public:
    using ReaderResult = Result<std::unique_ptr<MovieReader>, MovieError>;

    virtual ~MovieAsset() = default;

    virtual const VideoTrack& track() const = 0;
    // A new reader at the start of the track.
    virtual ReaderResult makeReader() const = 0;
};

}  // namespace tavorix
