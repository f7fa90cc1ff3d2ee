#pragma once

#include <QString>
#include <optional>

#include "library/LibraryError.h"

namespace tavorix {

// Moves a file into the user's freedesktop trash, from where the file manager can restore it.
// Fails, leaving the file where it is, when the home trash cannot be made.
std::optional<LibraryError> moveToTrash(const QString& path);

}  // namespace tavorix
