#pragma once

#include <QString>

#include "base/Result.h"
#include "library/LibraryError.h"

namespace tavorix {

// Moves a file into the user's freedesktop trash, from where the file manager can restore it.
// Fails, leaving the file where it is, when the home trash cannot be made.
Result<void, LibraryError> moveToTrash(const QString& path);

}  // namespace tavorix
