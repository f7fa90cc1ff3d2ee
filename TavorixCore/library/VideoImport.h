#pragma once

#include <QString>
#include <functional>
#include <stop_token>

#include "base/Result.h"
#include "library/LibraryError.h"

namespace tavorix {

// Turns a movie into a background video of the library in `directory`: the first 180 s of its
// first video track (refused when not longer than 0.5 s), turned upright, filling 1920 × 1080 at
// 30 fps, H.264 in a QuickTime file without audio, named <ms>.mov, with the poster <ms>.jpeg of
// its first frame. The movie is made in the private folder `work` as hatter-<UUID>.mov, created
// exclusively with mode 0600, and is always removed. Runs on the caller's thread; `progress` is
// called there with the part done, 0…1.
// A stop requested on `stop` is seen between frames and before each file reaches the library:
// the import then fails with the cancelled error and leaves the library as it was.
Result<QString, LibraryError> importVideo(const QString& source, const QString& directory,
                                          const QString& work, qint64 stamp,
                                          const std::function<void(double)>& progress,
                                          std::stop_token stop = {});

}  // namespace tavorix
