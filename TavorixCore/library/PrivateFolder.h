#pragma once

#include <sys/types.h>

#include <QString>
#include <system_error>

#include "base/Result.h"

namespace tavorix {

// What the program keeps on disk is its user's alone, as the XDG base directory rules ask of
// user data: the folders it creates are 0700, the files it writes 0600.
namespace PrivateFolder {

inline constexpr mode_t folderMode = 0700;
inline constexpr mode_t fileMode = 0600;

// Creates the folder `path` and each missing parent with folderMode; folders that exist keep
// their mode. Fails when a part of the path is not a folder or cannot be made.
Result<void, std::error_code> make(const QString& path);

}  // namespace PrivateFolder

}  // namespace tavorix
