// Feeds arbitrary bytes, as a movie file, to the FFmpeg movie reader: opening, decoding the
// first frames forward and taking a frame at a time must fail cleanly or succeed, never crash.
#include <unistd.h>

#include <QFile>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "playback/FFmpegMovie.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QString path = QString("/tmp/tavorix-fuzz-movie-%1.mov").arg(getpid());
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    auto opened = tavorix::FFmpegMovie::open(path);
    if (opened) {
        const auto& movie = *opened;
        auto reader = movie->makeReader();
        if (reader) {
            for (int i = 0; i < 8 && (*reader)->next(); ++i) {
            }
        }
        movie->frame(movie->track().start + movie->track().duration / 2, QSize(64, 64));
    }
    return 0;
}
