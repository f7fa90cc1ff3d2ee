#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "imaging/Size.h"
#include "playback/MovieWriter.h"

namespace tavorix::tool {

// A movie of `size` frames at `bitRate` bits a second, encoded for quality rather than
// latency; none, with the reason on stderr, when the file cannot be made.
std::unique_ptr<MovieWriter> createOutputMovie(const std::string& path, Size size, int64_t bitRate);

}  // namespace tavorix::tool
