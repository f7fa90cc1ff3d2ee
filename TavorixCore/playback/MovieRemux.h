#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

#include "base/Result.h"
#include "playback/MovieError.h"

namespace tavorix {

// What a remux copied.
struct RemuxedMovie {
    double seconds = 0;                // the copied track's length
    std::optional<QDateTime> created;  // when the movie says it was made, when it says so
};

// Copies the first video track of `from` into a plain QuickTime movie at `to`, created
// exclusively with mode 0600, without decoding: every whole frame up to the first damaged or
// missing one, so a fragmented movie cut short by a kill gives all its whole fragments hold.
// Fails with the corrupt-file error when there is no video track or no frame, with the file
// system's error otherwise; `to` is then not left behind.
// Thread: any; the call does its work on the caller's thread.
Result<RemuxedMovie, MovieError> remuxToPlainMovie(const QString& from, const QString& to);

}  // namespace tavorix
