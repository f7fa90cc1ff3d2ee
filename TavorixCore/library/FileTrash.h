#pragma once

#include <QString>
#include <optional>

#include "library/LibraryError.h"

namespace tavorix {

// Moves a file into the user's freedesktop trash, from where the file manager can restore it.
std::optional<LibraryError> moveToTrash(const QString& path);

}  // namespace tavorix
