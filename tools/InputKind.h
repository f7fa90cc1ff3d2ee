#pragma once

#include <QString>

namespace tavorix::tool {

// What an input file is, told by its content, never by its name or by which reader copes.
enum class InputKind {
    picture,  // its first bytes are those of a picture format Qt reads
    movie,    // FFmpeg recognises its container from its first bytes
    unknown,  // neither, or unreadable
};

InputKind inputKind(const QString& path);

}  // namespace tavorix::tool
