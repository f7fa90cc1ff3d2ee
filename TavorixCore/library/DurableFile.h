#pragma once

#include <QByteArray>
#include <QString>
#include <system_error>

#include "base/Result.h"
#include "library/LibraryError.h"

namespace tavorix {

// Files of a library are written under a hidden neighbour name, synced to disk and renamed into
// place, and the folder is synced after the rename: a reader never sees half a file, and a file
// reported as written survives a crash or a power cut. What stands at the hidden name before is
// removed, never written through, and the new file is its owner's alone (0600).
namespace DurableFile {

// The hidden name a file is written under before it is renamed to `target`: ".<name>.partial"
// in the same folder.
QString partialPath(const QString& target);
bool isPartialName(const QString& fileName);

// Syncs the file at `path` (never through a symbolic link), or the folder at `path`, to disk.
Result<void, std::error_code> syncFile(const QString& path);
Result<void, std::error_code> syncDirectory(const QString& path);

// Syncs `partial`, renames it to `target` and syncs the folder. On failure `partial` is removed
// and the error describes `action` on `target`.
Result<void, LibraryError> place(const QString& partial, const QString& target,
                                 const QString& action);
// Writes `bytes` as the whole new content of `target` that way.
Result<void, LibraryError> write(const QString& target, const QByteArray& bytes,
                                 const QString& action);

// Removes what interrupted writes left in `directory` (hidden ".*.partial" files).
void removeLeftovers(const QString& directory);

}  // namespace DurableFile

}  // namespace tavorix
