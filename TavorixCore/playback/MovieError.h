#pragma once

#include <QString>

namespace tavorix {

// Why a movie could not be opened, read or written. `description` is the text the user sees
// after the caller's own prefix.
struct MovieError {
    enum class Kind {
        corruptFile,        // not a readable movie, no video track, or one too short to use
        unsupportedFormat,  // the encoder refuses the picture format or size
        system,             // a file-system or library failure, described by `description`
    };

    Kind kind = Kind::system;
    QString description;

    static MovieError corruptFile();
    static MovieError unsupportedFormat(QString description);
    // A failure reported by FFmpeg with an error code.
    static MovieError fromCode(int code);
};

}  // namespace tavorix
