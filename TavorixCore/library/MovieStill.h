#pragma once

#include <QSize>
#include <QString>
#include <optional>

#include "base/Result.h"
#include "library/LibraryError.h"

namespace tavorix {

// One frame of a movie written as a JPEG: the frame shown at `seconds` (rounded to 1/600 s),
// turned upright as the track asks, scaled down with its aspect kept to fit within `fitWithin`
// when given, at `quality` 0…1. Replaces an older file at `out` only once the new one is whole
// and on disk; a failed write leaves the older file as it was and nothing else.
Result<void, LibraryError> writeMovieStill(const QString& movie, double seconds,
                                           std::optional<QSize> fitWithin, double quality,
                                           const QString& out);

// Seconds rounded to the 1/600 s ticks that movie times are given in.
double movieTicks(double seconds);

}  // namespace tavorix
