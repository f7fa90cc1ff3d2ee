#pragma once

#include <QString>

#include "base/Result.h"
#include "library/LibraryError.h"

namespace tavorix {

// Moves the file `from` to `to` (replacing nothing the caller has not chosen). Within one file
// system this is a rename, after which the file and the folder are synced to disk. Across file
// systems the file is copied to a hidden neighbour of `to`, synced to disk, renamed into place, and
// only then is `from` removed, so a crash at any point leaves at least one whole copy. The moved
// file is its owner's alone (0600). On failure `from` is untouched and nothing is left at `to`.
Result<void, LibraryError> moveFile(const QString& from, const QString& to);

}  // namespace tavorix
