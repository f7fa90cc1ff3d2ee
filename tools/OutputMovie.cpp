#include "OutputMovie.h"

#include <QString>
#include <cstdio>

#include "playback/FFmpegMovieWriter.h"

namespace tavorix::tool {

std::unique_ptr<MovieWriter> createOutputMovie(const std::string& path, Size size,
                                               int64_t bitRate) {
    MovieWriter::Settings settings;
    settings.width = int(size.width);
    settings.height = int(size.height);
    settings.averageBitRate = bitRate;
    settings.lowLatency = false;
    auto writer = FFmpegMovieWriter::create(QString::fromStdString(path), settings);
    if (!writer) {
        std::fprintf(stderr, "Nem sikerült elmenteni a fájlt: %s. %s\n", path.c_str(),
                     writer.error().description.toUtf8().constData());
        return nullptr;
    }
    return std::move(writer).value();
}

}  // namespace tavorix::tool
