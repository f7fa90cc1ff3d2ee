#pragma once

#include <QString>
#include <system_error>

#include "playback/MovieError.h"

namespace tavorix {

// Why a library operation (opening a library, importing, renaming, trashing, making a
// thumbnail) failed. `description` is a whole Hungarian sentence; the application shows it after
// its own prefix, or alone. Damaged files are described in the same words as the movie reader's.
struct LibraryError {
    enum class Kind {
        fileSystem,          // the file system refused: the system's reason is in the text
        corruptFile,         // not a readable image or movie, or a damaged index
        unsupportedFeature,  // a movie that this machine cannot convert
        unknownWrite,        // writing failed without a reason
        movie,               // the movie reader or writer failed with its own message
        invalidNumber,       // a value to be stored is not a finite number
        notInLibrary,        // the path is not a file of the library (outside it, or a link)
        cancelled,           // stopped on request: not a failure, the description is empty
    };

    Kind kind;
    QString description;

    // "Nem sikerült <action>: <file name> (<reason>)"
    static LibraryError fileSystem(const QString& action, const QString& path,
                                   const QString& reason);
    // The same with the system's reason for an errno code, in the user's words.
    static LibraryError fileSystem(const QString& action, const QString& path,
                                   std::error_code code);
    static LibraryError corruptFile();
    static LibraryError unknownWrite(const QString& path);
    static LibraryError invalidNumber();
    // "Nem sikerült <action>: <file name> (<reason>)" for a path the library does not hold.
    static LibraryError notInLibrary(const QString& action, const QString& path,
                                     const QString& reason);
    static LibraryError cancelled();
    // A failure of the movie reader or writer, in its own words.
    static LibraryError fromMovie(const MovieError& error);
};

}  // namespace tavorix
