// tavorix-tool thumbnail MOVIE OUT.jpg: the clip library's thumbnail rule on any movie (the
// frame at half its length, upright, fitted within 480 × 480, JPEG quality 0.8).
#include <QString>
#include <cstdio>

#include "ToolCommand.h"
#include "library/ClipStore.h"
#include "playback/FFmpegMovie.h"

namespace tavorix::tool {
namespace {

int thumbnail(const std::vector<std::string>& arguments) {
    const auto files = positional(arguments);
    if (files.size() != 2) {
        std::fprintf(stderr, "usage: tavorix-tool thumbnail MOVIE OUT.jpg\n");
        return 2;
    }
    const QString movie = QString::fromStdString(files[0]);
    const auto opened = FFmpegMovie::open(movie);
    if (!opened) {
        std::fprintf(stderr, "%s\n", qPrintable(opened.error().description));
        return 1;
    }
    const double duration = opened.value()->track().duration;
    if (auto written = ClipStore::writeThumbnail(movie, duration, QString::fromStdString(files[1]));
        !written) {
        std::fprintf(stderr, "%s\n", qPrintable(written.error().description));
        return 1;
    }
    std::printf("frame at %.3f s of %.3f s\n", duration * 0.5, duration);
    return 0;
}

const ToolCommand::Registration registration("thumbnail", "MOVIE OUT.jpg", thumbnail);

}  // namespace
}  // namespace tavorix::tool
