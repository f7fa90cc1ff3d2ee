/*
 * Picks the writer for a movie by the suffix of its name, and gives commands the two helpers
 * around it: one to turn down a picture's name before work starts, one to clean up and end with a
 * status when it fails. Suffixes are compared in lower case, so OUT.MKV and out.mkv are treated
 * alike.
 */
#include "OutputMovie.h"

#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QString>
#include <cstdio>

#include "LosslessMovieWriter.h"
#include "playback/FFmpegMovieWriter.h"

namespace tavorix::tool {

std::unique_ptr<MovieWriter> createOutputMovie(const std::string& path, Size size,
                                               int64_t bitRate) {
    // The suffix is what follows the last dot: a.b.mkv is lossless, and a name without a dot goes
    // to the FFmpeg writer.
    if (QFileInfo(QString::fromStdString(path)).suffix().toLower() == "mkv") {
        auto lossless = LosslessMovieWriter::create(QString::fromStdString(path), int(size.width),
                                                    int(size.height));
        if (!lossless) {
            std::fprintf(stderr, "Nem sikerült elmenteni a fájlt: %s. %s\n", path.c_str(),
                         lossless.error().description.toUtf8().constData());
            return nullptr;
        }
        return std::move(lossless).value();
    }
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

bool isMovieName(const std::string& in, const std::string& out) {
    // Qt builds this list from the image plugins it finds at run time, so the names turned down
    // can differ between machines. A suffix that is not on the list passes, even an unknown one.
    const bool picture = QImageWriter::supportedImageFormats().contains(
        QFileInfo(QString::fromStdString(out)).suffix().toLower().toUtf8());
    if (picture) {
        std::fprintf(stderr, "A(z) %s film, ezért a kimenet is film legyen, nem %s\n", in.c_str(),
                     out.c_str());
    }
    return !picture;
}

// The result of the removal is ignored, so a file that was not there changes nothing.
int discardMovie(const std::string& path) {
    QFile::remove(QString::fromStdString(path));
    return 1;
}

}  // namespace tavorix::tool
