#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "imaging/values/Size.h"
#include "playback/MovieWriter.h"

namespace tavorix::tool {

// A movie of `size` frames at `bitRate` bits a second, encoded for quality rather than
// latency, or, for a name ending in .mkv, one without loss (LosslessMovieWriter); none, with
// the reason on stderr, when the file cannot be made.
std::unique_ptr<MovieWriter> createOutputMovie(const std::string& path, Size size, int64_t bitRate);
// Whether `out` may hold the movie made of the movie `in`: not when its suffix is a picture
// format's, which is said on stderr.
bool isMovieName(const std::string& in, const std::string& out);
// Removes a movie that failed part-way, so that it leaves no file behind; the status, 1.
int discardMovie(const std::string& path);

}  // namespace tavorix::tool
