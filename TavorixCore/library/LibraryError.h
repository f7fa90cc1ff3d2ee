#pragma once

#include <QString>
#include <system_error>

namespace tavorix {

// Why a library operation (opening a library, importing, renaming, trashing, making a
// thumbnail) failed. `description` is a whole Hungarian sentence naming the file; the
// application shows it after its own prefix, or alone.
struct LibraryError {
    enum class Kind {
        fileSystem,          // the file system refused: the system's reason is in the text
        corruptFile,         // not a readable image or movie, or a damaged index
        unsupportedFeature,  // a movie that this machine cannot convert
        unknownWrite,        // writing failed without a reason
        movie,               // the movie reader or writer failed with its own message
    };

    Kind kind;
    QString description;

    // "Nem sikerült <action>: <file name> (<reason>)"
    static LibraryError fileSystem(const QString& action, const QString& path,
                                   const QString& reason);
    static LibraryError fileSystem(const QString& action, const QString& path,
                                   std::error_code code);
    static LibraryError corruptFile(const QString& path);
    static LibraryError unsupportedFeature(const QString& path);
    static LibraryError unknownWrite(const QString& path);
    static LibraryError movie(const QString& message);
};

}  // namespace tavorix
