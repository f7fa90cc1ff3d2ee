#include "playback/MovieError.h"

#include "playback/FFmpeg.h"

namespace tavorix {

MovieError MovieError::corruptFile() {
    return {Kind::corruptFile,
            QStringLiteral("A fájl nem nyitható meg, mert sérült vagy nem megfelelő formátumú.")};
}

MovieError MovieError::unsupportedFormat(QString description) {
    return {Kind::unsupportedFormat, std::move(description)};
}

MovieError MovieError::fromCode(int code) {
    return {Kind::system, FFmpeg::describe(code)};
}

}  // namespace tavorix
