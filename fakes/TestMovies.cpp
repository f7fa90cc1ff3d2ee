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
    settings.averageBitRate = bitRate;
    settings.sessionStart = MediaTime::make(0, 90000);
    settings.rotation = rotation;
    settings.preset = "ultrafast";
    auto made = FFmpegMovieWriter::create(path, settings);
    if (!made) {
        std::cerr << "cannot make " << path.toStdString() << ": "
                  << made.error().description.toStdString() << '\n';
        return false;
    }
    MovieWriter& writer = **made;
    const auto at = [](double seconds) {
        return MediaTime::make(std::llround(seconds * 90000), 90000);
    };
    const int count = times.empty() ? frames : int(times.size());
    for (int i = 0; i < count; ++i) {
        const double time = times.empty() ? i / fps : times[std::size_t(i)];
        if (auto appended = writer.append(draw(i), at(time)); !appended) {
            std::cerr << "frame " << i << ": " << appended.error().description.toStdString()
                      << '\n';
            return false;
        }
    }
    if (auto finished = writer.finish(at(times.empty() ? frames / fps : end)); !finished) {
        std::cerr << "finish: " << finished.error().description.toStdString() << '\n';
        return false;
    }
    return true;
}

}  // namespace tavorix::fakes
