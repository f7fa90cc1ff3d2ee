#include "fakes/TestMovies.h"

#include <cmath>
#include <cstring>
#include <iostream>

#include "playback/FFmpegMovieWriter.h"

namespace tavorix::fakes {

bool TestMovie::write(const QString& path) const {
    MovieWriter::Settings settings;
    settings.width = width;
    settings.height = height;
    settings.averageBitRate = 2'000'000;
    settings.sessionStart = MediaTime::make(0, 600);
    settings.rotation = rotation;
    settings.preset = "ultrafast";
    auto made = FFmpegMovieWriter::create(path, settings);
    if (!made) {
        std::cerr << "cannot make " << path.toStdString() << ": "
                  << made.error().description.toStdString() << '\n';
        return false;
    }
    MovieWriter& writer = **made;
    const auto at = [this](int index) {
        return MediaTime::make(std::llround(index / fps * 600), 600);
    };
    for (int i = 0; i < frames; ++i) {
        if (auto error = writer.append(draw(i), at(i))) {
            std::cerr << "frame " << i << ": " << error->description.toStdString() << '\n';
            return false;
        }
    }
    if (auto error = writer.finish(at(frames))) {
        std::cerr << "finish: " << error->description.toStdString() << '\n';
        return false;
    }
    return true;
}

}  // namespace tavorix::fakes
