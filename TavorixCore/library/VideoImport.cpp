/*
 * Converts a movie into a library background: reader frames are turned, cropped and rendered at
 * the output size, then written at a constant rate into a temporary file. importVideo() checks the
 * length, runs convert(), makes the poster from the exported movie and moves the movie into the
 * library last. A failure or stop on the way removes the poster, and the temporary file goes when
 * its guard leaves scope. Progress is passed through one ProgressSteps object shared by both
 * functions.
 */
#include "library/VideoImport.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "imaging/exec/FrameRenderer.h"
#include "library/FileMove.h"
#include "library/MovieStill.h"
#include "library/WorkFolder.h"
#include "playback/FFmpegMovie.h"
#include "playback/FFmpegMovieReader.h"
#include "playback/FFmpegMovieWriter.h"

namespace tavorix {

namespace {

constexpr double maxSeconds = 180;
constexpr double shortestSeconds = 0.5;
constexpr int framesPerSecond = 30;
constexpr int64_t bitRate = 10'000'000;
constexpr double posterQuality = 0.85;

// Deletes the temporary export whichever way the import ends.
class TemporaryFile {
public:
    explicit TemporaryFile(QString path) : path_(std::move(path)) {}
    ~TemporaryFile() { QFile::remove(path_); }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    const QString& path() const { return path_; }

private:
    QString path_;
};

// The display rotation of a track as a turn of a y-up picture (clockwise on screen), exact.
AffineTransform turn(int clockwiseDegrees) {
    // At 90 degrees the point (1, 0) goes to (0, -1), which is clockwise with y pointing up. The
    // entries are written out because sines and cosines would leave tiny rounding errors.
    switch (clockwiseDegrees) {
        case 90:
            return {0, -1, 1, 0, 0, 0};
        case 180:
            return {-1, 0, 0, -1, 0, 0};
        case 270:
            return {0, 1, -1, 0, 0, 0};
        // An angle other than these three, 0 included, leaves the picture unturned.
        default:
            return AffineTransform::identity();
    }
}

// Frames wider or taller than needed are shrunk by the decoder's scaler already, to the
// smallest size that still covers the output once turned.
std::optional<QSize> coverSize(const VideoTrack& track) {
    // 90 and 270 degrees leave a remainder of 90 and swap the sides to be covered; 0 and 180 do
    // not.
    const bool quarter = track.rotation % 180 != 0;
    const double width = quarter ? outputSize.height : outputSize.width;
    const double height = quarter ? outputSize.width : outputSize.height;
    const double shown = track.displayWidth();
    // A 3840 × 2560 track turned by 90 degrees has to cover 1080 × 1920 before the turn: max(0.28,
    // 0.75) = 0.75, so the decoder gives 2880 × 1920.
    const double scale = std::max(width / shown, height / track.height);
    // Nothing is enlarged here. A zero dimension makes the ratio infinite and ends here as well.
    if (!(scale < 1))
        return std::nullopt;
    return QSize(int(std::ceil(shown * scale)), int(std::ceil(track.height * scale)));
}

// Reports progress in steps of a hundredth.
class ProgressSteps {
public:
    // Only a reference is kept, so the function passed in must outlive this object.
    explicit ProgressSteps(const std::function<void(double)>& report) : report_(report) {}
    void operator()(double fraction) {
        if (!report_)
            return;
        // 0.4567 is reported as 0.45, and further calls stay silent until the step changes.
        // Starting from -1 lets the first 0 through.
        const int step = int(std::floor(std::clamp(fraction, 0.0, 1.0) * 100));
        if (step == last_)
            return;
        last_ = step;
        report_(step / 100.0);
    }

private:
    const std::function<void(double)>& report_;
    int last_ = -1;
};

// Resamples the source to a constant frame rate. Two frames are held, the one being shown and the
// next one, and for each output time the shown frame advances as far as the source times allow.
Result<void, LibraryError> convert(const QString& source, const VideoTrack& track, double length,
                                   const QString& out, ProgressSteps& progress,
                                   const std::stop_token& stop) {
    const int threads = std::max(1, QThread::idealThreadCount());
    auto opened = FFmpegMovieReader::open(source, {threads, coverSize(track)});
    if (!opened)
        return LibraryError::fromMovie(opened.error());
    FFmpegMovieReader& reader = **opened;

    MovieWriter::Settings settings;
    settings.width = int(outputSize.width);
    settings.height = int(outputSize.height);
    settings.averageBitRate = bitRate;
    settings.sessionStart = MediaTime::make(0, framesPerSecond);
    settings.threads = threads;
    settings.creation = MovieOutputFile::Creation::exclusive;
    auto created = FFmpegMovieWriter::create(out, settings);
    if (!created)
        return LibraryError::fromMovie(created.error());
    MovieWriter& writer = **created;

    // An empty result means either the end or a failure; failure() tells which. A movie that ends
    // without giving a single frame is treated as corrupt.
    std::optional<MovieReader::Frame> current = reader.next();
    if (!current) {
        return reader.failure() ? LibraryError::fromMovie(*reader.failure())
                                : LibraryError::corruptFile();
    }
    std::optional<MovieReader::Frame> upcoming = reader.next();
    FrameRenderer renderer(outputSize);
    const AffineTransform upright = turn(track.rotation);
    // 2.5 s gives 75 frames and 2.51 s gives 76. The small subtraction keeps rounding noise just
    // above a whole number from adding a frame.
    const int frames = int(std::ceil(length * framesPerSecond - 1e-9));
    std::optional<PixelBuffer> rendered;
    constexpr double sameTime = 1e-6;
    for (int i = 0; i < frames; ++i) {
        if (stop.stop_requested())
            return LibraryError::cancelled();
        const double time = double(i) / framesPerSecond;
        bool changed = !rendered;
        // From a 60 fps source each output step takes two frames and keeps the later; from 24 fps,
        // output frame 1 at 0.033 s still shows source frame 0, as the next is due at 0.042 s.
        // Source times count from the track's start, and the tolerance lets equal times match
        // despite rounding. After the last source frame, that one stays shown.
        while (upcoming && upcoming->time - track.start <= time + sameTime) {
            current = std::move(upcoming);
            upcoming = reader.next();
            changed = true;
        }
        // Checked after the loop because next() also comes back empty on a read error, which would
        // otherwise pass for the end of the movie.
        if (const auto failure = reader.failure())
            return LibraryError::fromMovie(*failure);
        // A repeated frame reuses the buffer already rendered.
        if (changed) {
            const Image picture =
                Image::fromPixelBuffer(current->pixels).transformed(upright).aspectFill(outputSize);
            rendered = renderer.render(picture);
            if (!rendered)
                return LibraryError::fromMovie(MovieError::fromCode(AVERROR(ENOMEM)));
        }
        if (auto appended = writer.append(*rendered, MediaTime::make(i, framesPerSecond));
            !appended) {
            return LibraryError::fromMovie(appended.error());
        }
        // The last two hundredths are left for finishing the file, the poster and the move;
        // importVideo() reports 1 itself.
        progress(0.98 * (i + 1) / frames);
    }
    // The end is given as the length, not as a count of frames: 76 frames would last 2.533 s where
    // the movie has 2.51 s.
    if (auto finished = writer.finish(MediaTime::fromSeconds(length, 600)); !finished)
        return LibraryError::fromMovie(finished.error());
    return {};
}

}  // namespace

Result<QString, LibraryError> importVideo(const QString& source, const QString& directory,
                                          const QString& work, qint64 stamp,
                                          const std::function<void(double)>& report,
                                          std::stop_token stop) {
    ProgressSteps progress(report);
    progress(0);
    // Declared before any work so that every return below removes the export.
    const TemporaryFile exported(
        WorkFolder::newFile(work, QStringLiteral("hatter-"), WorkFolder::movieSuffix));
    const auto opened = FFmpegMovie::open(source);
    if (!opened)
        return LibraryError::fromMovie(opened.error());
    const VideoTrack track = opened.value()->track();
    const double length = movieTicks(std::min(track.duration, maxSeconds));
    // The length is already rounded to ticks: 0.5004 s becomes 0.5 s and is refused. The negated
    // test also refuses a length that is not a number.
    if (!(length > shortestSeconds))
        return LibraryError::corruptFile();

    if (auto converted = convert(source, track, length, exported.path(), progress, stop);
        !converted) {
        return converted.error();
    }
    if (stop.stop_requested())
        return LibraryError::cancelled();

    const QDir library(directory);
    const QString name = QString::number(stamp);
    const QString poster = library.filePath(name + QStringLiteral(".jpeg"));
    // Taken from the export, not the source, so the poster has the same turn, crop and size as the
    // video.
    if (auto written = writeMovieStill(exported.path(), 0, std::nullopt, posterQuality, poster);
        !written) {
        QFile::remove(poster);
        return written.error();
    }
    if (stop.stop_requested()) {
        QFile::remove(poster);
        return LibraryError::cancelled();
    }
    const QString movie = library.filePath(name + QStringLiteral(".mov"));
    // The movie goes in last, when its poster is already in place; if the move fails, the poster
    // is taken back.
    if (auto moved = moveFile(exported.path(), movie); !moved) {
        QFile::remove(poster);
        return moved.error();
    }
    progress(1);
    return movie;
}

}  // namespace tavorix
