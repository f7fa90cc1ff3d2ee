#pragma once

#include <memory>
#include <string>

#include "playback/FFmpegMovieReader.h"

namespace tavorix::tool {

// A reader of the movie at `path`; none, with the reason on stderr, when it cannot be opened.
std::unique_ptr<FFmpegMovieReader> openInputMovie(const std::string& path);

}  // namespace tavorix::tool
