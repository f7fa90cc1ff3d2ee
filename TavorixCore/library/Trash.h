#pragma once

#include <QString>

#include "base/Result.h"
#include "library/LibraryError.h"

namespace tavorix {

// Where a library's deleted files go: the user's freedesktop trash, from where the file manager
// restores them, or a trash folder of the program's own laid out the same way (files/ and
// info/<name>.trashinfo), as the demo keeps inside its temporary folder.
// A value type; used on the thread of the store that holds it.
class Trash {
public:
    static Trash user();
    // A folder on the same file system as the libraries that use it.
    static Trash inFolder(QString folder);

    // Moves the file in under a name not yet taken there, with the note of where it came from
    // and when. Fails, leaving the file where it is, when that cannot be done.
    Result<void, LibraryError> take(const QString& path) const;

    // Empty for the user's trash.
    const QString& folder() const { return folder_; }

private:
    explicit Trash(QString folder) : folder_(std::move(folder)) {}

    QString folder_;
};

}  // namespace tavorix
